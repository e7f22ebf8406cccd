/*
 * Loads an emulated panel frame into the firmware's PanelModel page by page, then reads regions
 * back through that model. band gives the name area's column bytes. lineText reads cells as text
 * with trailing blanks removed, and figure and startLine are lineText at places from the layout.
 * expectedFigure runs the firmware's figure-text rules on a payload to get the string the panel
 * should show. The reader keeps only a reference to the layout, so the layout must outlive it.
 */
#include "PanelReader.h"

#include "FigureText.h"

PanelReader::PanelReader(const PanelFrame& frame, const fw::ScreenLayout& layout)
    : model_(layout.pages), layout_(layout) {
    // The panel's pixels into the firmware's own panel model, page by page, so that its reader
    // of text, the firmware tests' own, reads them.
    for (int page = 0; page < layout.pages; ++page) {
        model_.begin(static_cast<uint8_t>(page), 0, fw::kPanelWidth);
        for (int x = 0; x < fw::kPanelWidth; ++x)
            model_.put(frame.columnByte(x, page * 8));
        model_.end();
    }
}

std::vector<uint8_t> PanelReader::band(int number) const {
    std::vector<uint8_t> columns;
    for (int x = 0; x < fw::kBandColumns; ++x)
        columns.push_back(model_.columnByte(layout_.name.page + number, layout_.name.column + x));
    return columns;
}

std::string PanelReader::lineText(fw::LinePlace place) const {
    std::string text = model_.textAt(place.page, place.column, fw::cellsFrom(place.column));
    // On an all-blank line find_last_not_of returns npos, and npos + 1 wraps to 0, which clears
    // the whole text.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::string PanelReader::figure(int index) const {
    return lineText(layout_.figures[index]);
}

std::string PanelReader::startLine(int index) const {
    return lineText(layout_.start[index]);
}

std::string PanelReader::expectedFigure(const std::vector<uint8_t>& payload,
                                        const fw::ScreenLayout& layout, int index) {
    const fw::TextRun figure = fw::figureText(payload.data(), static_cast<uint8_t>(payload.size()),
                                              static_cast<uint8_t>(index));
    // shownText cuts the figure to the cells from the line's start column to the right edge, the
    // same span lineText reads.
    const fw::TextRun shown = fw::shownText(figure, fw::cellsFrom(layout.figures[index].column));
    std::string text(shown.data, shown.data + shown.length);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

const fw::ScreenLayout& layoutFor(int rows) {
    return rows == 32 ? fw::kLayout128x32 : fw::kLayout128x64;
}
