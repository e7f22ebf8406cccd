#pragma once

#include "PanelFrame.h"
#include "PanelModel.h"
#include "ScreenLayout.h"

#include <cstdint>
#include <string>
#include <vector>

// The emulated panel read back where the firmware's layout puts things: the name's two bands
// as the column bytes a band message carries, and each figure line as text, its 6-column cells
// matched against the firmware's font.
class PanelReader {
public:
    PanelReader(const PanelFrame& frame, const fw::ScreenLayout& layout);

    // The 84 column bytes the panel shows in band 0 (upper) or 1 (lower), bit 0 the top pixel.
    std::vector<uint8_t> band(int number) const;
    // The text on figure line index (0..2), all its cells up to the right edge, blanks at the
    // end left off.
    std::string figure(int index) const;
    // The text of a line of the start picture (0..2), read as figure() reads.
    std::string startLine(int index) const;
    // The panel as rows of '#' and '.', for failure messages.
    std::string picture() const { return model_.picture(); }

    // What the firmware shows on figure line index for a text message's payload: the rule of
    // the firmware's FigureText.h, for the line's width.
    static std::string expectedFigure(const std::vector<uint8_t>& payload,
                                      const fw::ScreenLayout& layout, int index);

private:
    std::string lineText(fw::LinePlace place) const;

    PanelModel model_;
    const fw::ScreenLayout& layout_;
};

// The layout of the panel with that many rows.
const fw::ScreenLayout& layoutFor(int rows);
