#pragma once

#include <QFont>

// The window was designed in Tahoma, which Linux does not have: a close sans face stands in,
// with a CJK face after it for the Chinese captions.
QFont windowFont();      // 11-pixel characters
QFont labelButtonFont(); // bold, 21-pixel characters
QFont listFont();        // 16-pixel characters
