#include "TCommPackageQueue.h"

#include "HexBytes.h"
#include "TCommPackageHead.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

// A slot image whose bytes all carry the tag, with Length set to the tag too.
Bytes slotImage(std::size_t slotSize, unsigned char tag) {
    Bytes slot(slotSize, tag);
    const std::uint32_t length = tag;
    std::memcpy(slot.data(), &length, sizeof length);
    return slot;
}

TEST(TCommPackageQueue, SlotsAndCapacity) {
    struct Row {
        unsigned long count;
        unsigned long slotSize;
        int slots;
        int slotBytes;
    };
    const Row rows[] = {
        {16, 4100, 16, 4100}, // one slot always free: 15 entries
        {0, 0, 2, 32},        // too few slots or too small slots are raised to the minimum
        {1, 10, 2, 32},
        {3, 33, 3, 33},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.count << " x " << row.slotSize);
        TCommPackageQueue q(row.count, row.slotSize);
        ASSERT_EQ(q.slotCount(), row.slots);
        ASSERT_EQ(q.slotSize(), row.slotBytes);
        for (int i = 0; i < row.slots - 1; ++i)
            ASSERT_EQ(q.In(slotImage(q.slotSize(), static_cast<unsigned char>(i + 1)).data()), 1);
        // Full: refused, and what was queued stays, in order.
        EXPECT_EQ(q.In(slotImage(q.slotSize(), 0xEE).data()), 0);
        Bytes out(q.slotSize());
        for (int i = 0; i < row.slots - 1; ++i) {
            ASSERT_EQ(q.Out(out.data()), 1);
            EXPECT_EQ(out, slotImage(q.slotSize(), static_cast<unsigned char>(i + 1)));
        }
        EXPECT_EQ(q.Out(out.data()), 0);
        EXPECT_TRUE(q.isEmpty());
    }
}

// Read looks at any waiting entry by its place, also after the indices wrapped, and removes
// nothing.
TEST(TCommPackageQueue, ReadPeeksByIndexAcrossTheWrap) {
    TCommPackageQueue q(4, 32);
    Bytes out(32);
    for (unsigned char tag : {1, 2, 3}) // move both indices near the end of the ring
        ASSERT_EQ(q.In(slotImage(32, tag).data()), 1);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(q.Out(out.data()), 1);
    for (unsigned char tag : {4, 5, 6})
        ASSERT_EQ(q.In(slotImage(32, tag).data()), 1);
    for (unsigned long i = 0; i < 3; ++i) {
        ASSERT_EQ(q.Read(out.data(), i), 1);
        EXPECT_EQ(out, slotImage(32, static_cast<unsigned char>(4 + i)));
    }
    EXPECT_EQ(q.Read(out.data(), 3), 0);
    ASSERT_EQ(q.Out(out.data()), 1);
    EXPECT_EQ(out, slotImage(32, 4));
}

// Whole-slot copies: exactly slotSize bytes move, nothing past them is touched.
TEST(TCommPackageQueue, CopiesWholeSlotsAndNoMore) {
    TCommPackageQueue q(2, 40);
    ASSERT_EQ(q.In(slotImage(40, 7).data()), 1);
    Bytes out(48, 0xAA);
    ASSERT_EQ(q.Out(out.data()), 1);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 40), slotImage(40, 7));
    EXPECT_EQ(Bytes(out.begin() + 40, out.end()), Bytes(8, 0xAA));
}

// Packages given as bytes are cut to what a slot holds and to the reader's capacity.
TEST(TCommPackageQueue, PackagesAreCutToSlotAndReader) {
    TCommPackageQueue q(4, 32);
    const Bytes big = fromHex("00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F "
                              "10 11 12 13 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F");
    ASSERT_EQ(q.inPackage(big.data(), static_cast<std::uint32_t>(big.size())), 1);
    ASSERT_EQ(q.inPackage(big.data(), 3), 1);
    EXPECT_EQ(q.frontLength(), 28u);
    Bytes out(40);
    std::uint32_t copied = 0;
    ASSERT_EQ(q.outPackage(out.data(), out.size(), &copied), 1);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + copied), Bytes(big.begin(), big.begin() + 28));
    ASSERT_EQ(q.outPackage(out.data(), 2, &copied), 1);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + copied), fromHex("00 01"));
    EXPECT_EQ(q.outPackage(out.data(), 2, &copied), 0);
}

TEST(TCommPackageQueue, WithoutStorageEverythingFails) {
    TCommPackageQueue q(4, 32);
    ASSERT_EQ(q.In(slotImage(32, 1).data()), 1);
    q.fRemoveQueue();
    Bytes slot(32);
    std::uint32_t copied = 0;
    EXPECT_EQ(q.In(slot.data()), 0);
    EXPECT_EQ(q.inPackage(slot.data(), 1), 0);
    EXPECT_EQ(q.Out(slot.data()), 0);
    EXPECT_EQ(q.outPackage(slot.data(), 32, &copied), 0);
    EXPECT_EQ(q.Read(slot.data(), 0), 0);
    EXPECT_EQ(q.frontLength(), 0u);
    // Storage that cannot be had leaves the queue in the same state instead of throwing.
    q.SetQueue(1L << 40, 1L << 30);
    EXPECT_FALSE(q.hasStorage());
    EXPECT_EQ(q.In(slot.data()), 0);
}

} // namespace
