/*
 * Forwards each frame-mark getter and setter straight to the package channel, so a read shows the
 * channel's current value and a write lands there at once; _Package is dereferenced unchecked, so
 * it must not be null.
 */
#include "TZvCommFrameSettings.h"

#include "TCommPackage.h"

unsigned char TZvCommFrameSettings::fGetFrameHead() const {
    return _Package->fGetFrameHead();
}

void TZvCommFrameSettings::fSetFrameHead(unsigned char value) {
    _Package->fSetFrameHead(value);
}

unsigned char TZvCommFrameSettings::fGetFrameTail() const {
    return _Package->fGetFrameTail();
}

void TZvCommFrameSettings::fSetFrameTail(unsigned char value) {
    _Package->fSetFrameTail(value);
}

unsigned char TZvCommFrameSettings::fGetFrameCtrl() const {
    return _Package->fGetFrameCtrl();
}

void TZvCommFrameSettings::fSetFrameCtrl(unsigned char value) {
    _Package->fSetFrameCtrl(value);
}

// The double-frame mark is reached through the channel's fGetDblFrameMark and fSetDblFrameMark
// pair.
bool TZvCommFrameSettings::fGetDblFrMark() const {
    return _Package->fGetDblFrameMark();
}

void TZvCommFrameSettings::fSetDblFrMark(bool value) {
    _Package->fSetDblFrameMark(value);
}
