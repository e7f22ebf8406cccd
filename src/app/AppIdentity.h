#pragma once

class QGuiApplication;
class QWidget;

// The reverse-DNS name under which the desktop knows the program: the desktop file's and the
// metainfo's base name, and the icon's name in the icon theme.
inline constexpr char kAppId[] = "io.github.tickerlum.Tickerlum";

// Ties the running program to its desktop file, so docks and task switchers group its window
// with the menu entry. Call once, right after the application object exists.
void applyAppIdentity(QGuiApplication& application);

// Gives every window the program's icon once `window` has painted for the first time: reading
// the icon's pictures and handing them to the window system need not hold back the window's
// first picture.
void applyAppIconAfterFirstPaint(QWidget* window);
