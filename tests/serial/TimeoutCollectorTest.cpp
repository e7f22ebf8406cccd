/*
 * Checks that collectTimeoutChunk appends incoming bytes only until the buffer holds its capacity
 * and drops whatever does not fit.
 */
#include "TimeoutCollector.h"

#include "HexBytes.h"
#include "PackageBuffer.h"

#include <gtest/gtest.h>

namespace {

TEST(TimeoutCollector, BurstOverCapacityKeepsExactlyCapacity) {
    PackageBuffer rx(10);
    const Bytes burst = fromHex("00 01 02 03 04 05 06 07");
    EXPECT_EQ(collectTimeoutChunk(*rx.get(), 10, burst.data(), burst.size()), 8u);
    // Eight bytes are already stored, so only 10 - 8 = 2 of this burst fit; the next burst finds
    // no room and adds 0.
    EXPECT_EQ(collectTimeoutChunk(*rx.get(), 10, burst.data(), burst.size()), 2u);
    EXPECT_EQ(collectTimeoutChunk(*rx.get(), 10, burst.data(), burst.size()), 0u);
    EXPECT_EQ(Bytes(rx->Data(), rx->Data() + rx->Length), fromHex("00 01 02 03 04 05 06 07 00 01"));
}

} // namespace
