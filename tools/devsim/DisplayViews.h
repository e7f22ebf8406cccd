#pragma once

#include "DeviceCore.h"

#include <QImage>
#include <QString>
#include <string>

// A figure as the device shows it: the GBK bytes of the text message decoded.
QString figureText(const std::string& gbk);

// The display for a terminal, in UTF-8: the 84 x 16 picture as 8 lines of half blocks
// ("▀" top pixel lit, "▄" bottom, "█" both, " " none) inside a frame, then the figures.
std::string terminalView(const DisplayState& display);

// The display as a picture: lit pixels amber on a dark panel, the name above three figure lines
// drawn in a built-in 3 x 5 pixel font, each device pixel a scale x scale square (no smoothing).
// Needs only Qt Gui's QImage, no GUI application.
QImage displayPicture(const DisplayState& display, int scale);

// Where name pixel (x, y) lies in displayPicture(): the top-left of its square.
QPoint displayPicturePixel(int x, int y, int scale);

// One record line for a received package: {"t": 1.234, "kind": "text", "len": 40, "hex": "3133..."}
// with t the seconds since start (milliseconds shown) and hex the bytes as uppercase pairs.
std::string recordLine(double seconds, const ReceivedPackage& package);
