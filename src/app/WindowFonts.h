#pragma once

#include <QFont>

// The window was designed in Tahoma, which Linux does not have: a close sans face stands in,
// and fontconfig supplies a CJK face for the Chinese captions.
void installWindowFontSubstitutions();

QFont windowFont();      // 11-pixel characters
QFont labelButtonFont(); // bold, 21-pixel characters
QFont listFont();        // 16-pixel characters
QFont nameBoxFont();     // the name box: 16-pixel Song face, drawn without smoothing
