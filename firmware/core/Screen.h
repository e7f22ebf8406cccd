#pragma once

#include "Panel.h"
#include "ScreenLayout.h"

#include <stdint.h>

namespace fw {

// Draws what the device shows onto the panel's pages, by the layout: the start picture, the
// name's two bands, the figures. Each draw writes only its own place, whole; the first message
// after the start picture wipes the panel first, so nothing of the picture stays.
class Screen {
public:
    Screen(Panel& panel, const ScreenLayout& layout) : panel_(panel), layout_(layout) {}

    // The panel cleared, then the title, "firmware <version>" and the line settings.
    void showStartPicture();
    // band 0 (upper) or 1 (lower): 84 column bytes, drawn as they came.
    void showBand(uint8_t band, const uint8_t* columns);
    // The three figures of a text message's payload, each on its line; a missing one leaves its
    // line blank.
    void showFigures(const uint8_t* payload, uint8_t length);

    const ScreenLayout& layout() const { return layout_; }

private:
    void leaveStartPicture();
    void clear();
    // Whole cells of text from the place to the right edge, clipped there; the rest cleared.
    void drawLine(LinePlace place, const uint8_t* text, uint8_t length);

    Panel& panel_;
    const ScreenLayout& layout_;
    bool startPictureShown_ = false;
};

} // namespace fw
