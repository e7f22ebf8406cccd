#pragma once

// Where things show on the panel, for both panel heights; the board picks one at build time.
// The emulator's tests read the same constants to find the name and the figures on the panel.
//
// 128 x 64 (eight pages): the name across pages 0 and 1, centred, which is the yellow strip of
// the common two-colour modules; the three figures on pages 3, 5 and 7, a blank page between
// lines, starting under the name's first letter (the program draws the name from x = 2).
//
// 128 x 32 (four pages): the name takes pages 0 and 1 and leaves two full lines below it for
// three figures. The name moves to the left edge, which frees 7 cells beside it on page 0: the
// previous close goes there (a price, at most 7 characters, and the figure one glances at
// least), the current price and the change get the full lines with their labels. A labelled
// figure that does not fit its line loses its label (see FigureText.h), so the previous close
// shows as its value alone.

#include "Font.h"
#include "Protocol.h"

#include <stdint.h>

namespace fw {

constexpr uint8_t kPanelWidth = 128;
constexpr uint8_t kStartLineCount = 3;

struct LinePlace {
    uint8_t page;
    uint8_t column;
};

struct ScreenLayout {
    uint8_t height; // pixel rows
    uint8_t pages;  // pages of 8 rows
    // The upper band's page and first column; the lower band goes to the next page.
    LinePlace name;
    // Each figure line: whole cells on its page from its column; the rest to the right edge is
    // cleared.
    LinePlace figures[kFigureCount];
    // The start picture: the title, the firmware's version, the line settings.
    LinePlace start[kStartLineCount];
};

constexpr ScreenLayout kLayout128x64 = {
    64, 8, {0, 22}, {{3, 24}, {5, 24}, {7, 24}}, {{0, 24}, {3, 24}, {5, 24}},
};

constexpr ScreenLayout kLayout128x32 = {
    32, 4, {0, 0}, {{0, 86}, {2, 2}, {3, 2}}, {{0, 2}, {2, 2}, {3, 2}},
};

// The whole cells a line from this column holds.
constexpr uint8_t cellsFrom(uint8_t column) {
    return static_cast<uint8_t>((kPanelWidth - column) / kCellWidth);
}

constexpr bool onName(const ScreenLayout& l, LinePlace p) {
    return (p.page == l.name.page || p.page == l.name.page + 1) &&
           p.column < l.name.column + kBandColumns;
}

// Everything on the panel, no figure on the name or on another figure's page, and room for a
// price (seven characters) on every figure line.
constexpr bool isSound(const ScreenLayout& l) {
    if (l.pages * 8 != l.height || l.name.page + 2 > l.pages ||
        l.name.column + kBandColumns > kPanelWidth)
        return false;
    for (uint8_t i = 0; i < kFigureCount; ++i) {
        const LinePlace f = l.figures[i];
        if (f.page >= l.pages || cellsFrom(f.column) < 7 || onName(l, f))
            return false;
        for (uint8_t j = 0; j < i; ++j) {
            if (l.figures[j].page == f.page)
                return false;
        }
    }
    for (uint8_t i = 0; i < kStartLineCount; ++i) {
        if (l.start[i].page >= l.pages || l.start[i].column >= kPanelWidth)
            return false;
    }
    return true;
}

static_assert(isSound(kLayout128x64), "the 128 x 64 layout fits its panel");
static_assert(isSound(kLayout128x32), "the 128 x 32 layout fits its panel");

} // namespace fw
