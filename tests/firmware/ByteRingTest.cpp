#include "ByteRing.h"

#include <gtest/gtest.h>

namespace {

// The receive ring keeps what fits, in order, drops what comes while it is full and then takes
// bytes again; many times round, so the free-running indices wrap.
TEST(ByteRing, KeepsOrderDropsWhenFullAndWraps) {
    fw::ByteRing<8> ring;
    std::uint8_t next = 0;
    std::uint8_t expected = 0;
    for (int round = 0; round < 100; ++round) {
        const int fill = round % 11;
        for (int i = 0; i < fill; ++i) {
            const bool room = !ring.full();
            EXPECT_EQ(ring.push(next), room);
            if (room)
                ++next;
        }
        std::uint8_t b = 0;
        const int take = round % 7;
        for (int i = 0; i < take && ring.pop(b); ++i)
            EXPECT_EQ(b, expected++);
    }
    std::uint8_t b = 0;
    while (ring.pop(b))
        EXPECT_EQ(b, expected++);
    EXPECT_EQ(expected, next);
    EXPECT_TRUE(ring.empty());
}

TEST(ByteRing, HoldsExactlyItsSize) {
    fw::ByteRing<128> ring;
    for (int i = 0; i < 128; ++i)
        ASSERT_TRUE(ring.push(static_cast<std::uint8_t>(i)));
    EXPECT_TRUE(ring.full());
    EXPECT_FALSE(ring.push(0xFF));
    std::uint8_t b = 0;
    for (int i = 0; i < 128; ++i) {
        ASSERT_TRUE(ring.pop(b));
        EXPECT_EQ(b, i);
    }
    EXPECT_FALSE(ring.pop(b));
}

} // namespace
