#include "Font.h"

#include <array>
#include <gtest/gtest.h>
#include <map>

namespace {

using Cell = std::array<std::uint8_t, fw::kCellWidth>;

Cell cell(int ch) {
    Cell c{};
    for (int column = 0; column < fw::kCellWidth; ++column)
        c[column] =
            fw::fontColumn(static_cast<std::uint8_t>(ch), static_cast<std::uint8_t>(column));
    return c;
}

// A reader of the panel tells the characters apart by their cells alone.
TEST(Font, GivesEveryByteItsOwnCellOrTheBox) {
    std::map<Cell, int> seen;
    for (int ch = fw::kFirstGlyph; ch <= fw::kLastGlyph; ++ch) {
        const auto [at, inserted] = seen.emplace(cell(ch), ch);
        EXPECT_TRUE(inserted) << "'" << char(ch) << "' looks like '" << char(at->second) << "'";
    }
    const Cell box = cell(0x00);
    EXPECT_EQ(seen.count(box), 0u);
    for (int ch : {0x01, 0x1F, 0x7F, 0x80, 0xC8, 0xFF})
        EXPECT_EQ(cell(ch), box) << ch;
}

TEST(Font, KeepsTheGapColumnAndTheBottomRowBlank) {
    for (int ch = 0; ch < 256; ++ch) {
        const Cell c = cell(ch);
        EXPECT_EQ(c[fw::kGlyphWidth], 0) << ch;
        for (std::uint8_t b : c)
            EXPECT_EQ(b & 0x80, 0) << ch;
    }
    EXPECT_EQ(cell(' '), Cell{});
}

// Bit 0 is the top row, column 0 the left: '1' has its flag top left and its foot along the
// bottom; '-' is one bar across the middle row.
TEST(Font, DrawsTopDownLeftToRight) {
    EXPECT_EQ(cell('1'), (Cell{0x00, 0x42, 0x7F, 0x40, 0x00, 0x00}));
    EXPECT_EQ(cell('-'), (Cell{0x08, 0x08, 0x08, 0x08, 0x08, 0x00}));
}

} // namespace
