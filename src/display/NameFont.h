#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

// The Song faces that stand in for "宋体" on Linux, best first.
QStringList nameFontFaces();

// Which face "宋体" resolves to, and whether it is one of nameFontFaces(). When none of them is
// installed, family is the face the font system fell back to, so the window can say so.
struct NameFontResolution {
    QString family;
    bool songFace = false;
};

// Maps "宋体" and "SimSun" onto the first installed of nameFontFaces() and reports the outcome.
// Needs a QGuiApplication (the font database). Calling it again is harmless.
NameFontResolution installNameFont();

// The name box's font: "宋体", 16 pixels, regular, drawn without antialiasing (black is the
// text colour the window gives it). Pixel glyphs are what the device shows.
QFont nameBoxFont();
