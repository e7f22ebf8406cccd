/*
 * Records the firmware's drawing calls as memory while checking them against the Panel contract:
 * begin opens a run at a page and column, put stores one column byte and moves right, and end
 * closes the run and counts it. A broken rule is recorded as a fault instead of stopping anything,
 * so a test sees every fault afterwards. The read-back helpers decode that memory as pixels, blank
 * pages or font text.
 */
#include "PanelModel.h"

#include "Font.h"

#include <array>
#include <map>
#include <utility>

void PanelModel::begin(std::uint8_t page, std::uint8_t column, std::uint8_t count) {
    if (open_)
        fault("begin inside a run");
    // Example: column 120 with count 10 ends at 130, past the 128 columns, and faults; the run
    // still opens, so its bytes are still counted against left_.
    if (page >= pages_ || count == 0 || column + count > fw::kPanelWidth)
        fault("run off the panel: page " + std::to_string(page) + ", columns " +
              std::to_string(column) + "+" + std::to_string(count));
    open_ = true;
    page_ = page;
    column_ = column;
    left_ = count;
}

void PanelModel::put(std::uint8_t columnByte) {
    if (!open_ || left_ == 0) {
        fault("a byte outside a run or beyond its count");
        return;
    }
    // Bytes of a run that reaches past the panel are dropped here instead of being written outside
    // memory_.
    if (page_ < pages_ && column_ < fw::kPanelWidth)
        memory_[page_ * fw::kPanelWidth + column_] = columnByte;
    ++column_;
    --left_;
}

void PanelModel::end() {
    if (!open_)
        fault("end without a run");
    else if (left_ != 0)
        fault("run ended " + std::to_string(left_) + " bytes short");
    open_ = false;
    ++runs_;
}

bool PanelModel::pageIsBlank(int page, int fromColumn) const {
    for (int x = fromColumn; x < fw::kPanelWidth; ++x) {
        if (columnByte(page, x) != 0)
            return false;
    }
    return true;
}

std::string PanelModel::textAt(int page, int column, int cells) const {
    using Cell = std::array<std::uint8_t, fw::kCellWidth>;
    const auto cellOf = [](std::uint8_t ch) {
        Cell c{};
        for (std::uint8_t x = 0; x < fw::kCellWidth; ++x)
            c[x] = fw::fontColumn(ch, x);
        return c;
    };
    // Every cell the font draws, once: the box of other bytes first, then each printable
    // character.
    static const std::map<Cell, char> kGlyphs = [&] {
        std::map<Cell, char> glyphs{{cellOf(0), kBoxCell}};
        for (int ch = fw::kFirstGlyph; ch <= fw::kLastGlyph; ++ch)
            glyphs[cellOf(static_cast<std::uint8_t>(ch))] = static_cast<char>(ch);
        return glyphs;
    }();

    std::string text;
    for (int i = 0; i < cells; ++i) {
        Cell cell{};
        for (int x = 0; x < fw::kCellWidth; ++x)
            cell[x] = columnByte(page, column + i * fw::kCellWidth + x);
        const auto found = kGlyphs.find(cell);
        text += found == kGlyphs.end() ? kNoGlyph : found->second;
    }
    return text;
}

std::string PanelModel::picture() const {
    std::string out;
    for (int y = 0; y < pages_ * 8; ++y) {
        for (int x = 0; x < fw::kPanelWidth; ++x)
            out += pixel(x, y) ? '#' : '.';
        out += '\n';
    }
    return out;
}

void PanelModel::fault(std::string what) {
    faults_.push_back(std::move(what));
}
