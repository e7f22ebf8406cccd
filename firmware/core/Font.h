#pragma once

// The figures' font: 5 x 7 glyphs in 6 x 8 cells (a blank column on the right, a blank row at
// the bottom), printable ASCII 0x20..0x7E, and one glyph, an empty box, for every other byte.
// Tools that read a panel back (the emulator's tests) match 6-column cells against fontColumn().

#include <stdint.h>

namespace fw {

constexpr uint8_t kGlyphWidth = 5;
constexpr uint8_t kGlyphHeight = 7;
constexpr uint8_t kCellWidth = 6;
constexpr uint8_t kCellHeight = 8;
constexpr uint8_t kFirstGlyph = 0x20;
constexpr uint8_t kLastGlyph = 0x7E;

// Column 0..5 of the cell that shows byte ch, as a page's column byte: bit 0 the top pixel.
// Column 5, bit 7 and any column beyond are blank.
uint8_t fontColumn(uint8_t ch, uint8_t column);

} // namespace fw
