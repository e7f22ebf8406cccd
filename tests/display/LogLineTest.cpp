/*
 * Checks hexLogLine against fixed byte lists: each byte becomes two uppercase hex digits, bytes
 * are joined by one space, and no bytes give an empty line.
 */
#include "LogLine.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

TEST(LogLine, HexPairsSeparatedBySingleSpaces) {
    struct Case {
        Bytes bytes;
        const char* line;
    };
    for (const Case& c : {Case{{0x06, 0x4F, 0xA0}, "06 4F A0"}, Case{{0x0A}, "0A"},
                          Case{{0x00, 0xFF, 0x9B, 0xDE}, "00 FF 9B DE"}, Case{{}, ""}}) {
        EXPECT_EQ(hexLogLine(c.bytes), QString::fromLatin1(c.line));
    }
}

} // namespace
