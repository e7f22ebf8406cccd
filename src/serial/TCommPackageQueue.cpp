/*
 * Implements the slot ring as one zeroed array of count × slotSize bytes with two atomic indices.
 * Each side loads its own index relaxed and the other side's with acquire, copies the slot, then
 * moves its own index with release, so the other side only ever sees a finished slot. The
 * whole-slot calls (In, Out, Read) copy slotSize bytes untouched, while inPackage, outPackage and
 * frontLength read and write the 4-byte Length in front and cut it to what the slot holds. Without
 * storage every call returns 0.
 */
#include "TCommPackageQueue.h"

#include "TCommPackageHead.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace {

// Two slots is the smallest ring that can hold one entry with one slot kept free; 32 bytes leaves
// room for the 4-byte Length plus 28 payload bytes.
constexpr long kMinSlots = 2;
constexpr long kMinSlotSize = 32;

} // namespace

// A huge unsigned count is clamped to the long maximum, which SetQueue then refuses as above the
// int32 limit, so the queue ends up without storage rather than with a wrapped size.
TCommPackageQueue::TCommPackageQueue(unsigned long count, unsigned long slotSize) {
    // Counts beyond what a long holds are as impossible to store as any other huge count.
    const auto clampToLong = [](unsigned long v) {
        return static_cast<long>(std::min<unsigned long>(v, std::numeric_limits<long>::max()));
    };
    SetQueue(clampToLong(count), clampToLong(slotSize));
}

TCommPackageQueue::~TCommPackageQueue() {
    fRemoveQueue();
}

void TCommPackageQueue::SetQueue(long count, long slotSize) {
    // Removing first means a refused or failed request leaves the queue empty and without storage,
    // not holding the old buffer.
    fRemoveQueue();
    count = std::max(count, kMinSlots);
    slotSize = std::max(slotSize, kMinSlotSize);
    // Count and size are stored as int32, and the size_t check keeps count × slotSize from
    // overflowing; for example 16 slots of 36 bytes make 576 bytes.
    constexpr long kMax = std::numeric_limits<std::int32_t>::max();
    if (count > kMax || slotSize > kMax ||
        static_cast<unsigned long>(count) >
            std::numeric_limits<std::size_t>::max() / static_cast<unsigned long>(slotSize))
        return;
    // Zeroed once, so a whole slot image handed out never carries what the heap held before.
    _Buffer.reset(new (std::nothrow) unsigned char[static_cast<std::size_t>(count) *
                                                   static_cast<std::size_t>(slotSize)]());
    if (!_Buffer)
        return;
    _SlotCount = static_cast<std::int32_t>(count);
    _SlotSize = static_cast<std::int32_t>(slotSize);
}

void TCommPackageQueue::fRemoveQueue() {
    _Buffer.reset();
    _SlotCount = 0;
    _SlotSize = 0;
    _ReadIndex.store(0, std::memory_order_relaxed);
    _WriteIndex.store(0, std::memory_order_relaxed);
}

int TCommPackageQueue::In(const void* slot) {
    if (!_Buffer)
        return 0;
    // Full when the next write slot is the read slot: with 4 slots, w = 3 and r = 0, next(3) = 0
    // equals r, so 3 entries are held and the call returns 0.
    const std::uint32_t w = _WriteIndex.load(std::memory_order_relaxed);
    if (next(w) == _ReadIndex.load(std::memory_order_acquire))
        return 0;
    std::memcpy(slotAt(w), slot, static_cast<std::size_t>(_SlotSize));
    _WriteIndex.store(next(w), std::memory_order_release);
    return 1;
}

int TCommPackageQueue::inPackage(const void* data, std::uint32_t length) {
    if (!_Buffer)
        return 0;
    const std::uint32_t w = _WriteIndex.load(std::memory_order_relaxed);
    if (next(w) == _ReadIndex.load(std::memory_order_acquire))
        return 0;
    unsigned char* slot = slotAt(w);
    // The payload is cut to the slot: with slotSize 36, a length of 50 stores Length 32 and the
    // first 32 bytes.
    const std::uint32_t n =
        std::min(length, static_cast<std::uint32_t>(_SlotSize) - kPackageHeadSize);
    // memcpy rather than a TCommPackageHead store, because a slot at an odd slotSize offset need
    // not be aligned.
    std::memcpy(slot, &n, kPackageHeadSize);
    if (n > 0)
        std::memcpy(slot + kPackageHeadSize, data, n);
    _WriteIndex.store(next(w), std::memory_order_release);
    return 1;
}

int TCommPackageQueue::Out(void* slot) {
    if (!_Buffer)
        return 0;
    const std::uint32_t r = _ReadIndex.load(std::memory_order_relaxed);
    if (r == _WriteIndex.load(std::memory_order_acquire))
        return 0;
    std::memcpy(slot, slotAt(r), static_cast<std::size_t>(_SlotSize));
    _ReadIndex.store(next(r), std::memory_order_release);
    return 1;
}

std::uint32_t TCommPackageQueue::storedLength(const unsigned char* slot) const {
    std::uint32_t length = 0;
    std::memcpy(&length, slot, kPackageHeadSize); // slots need not be 4-byte aligned
    // The cut guards against a slot image put in through In whose Length field claims more than
    // the slot holds.
    return std::min(length, static_cast<std::uint32_t>(_SlotSize) - kPackageHeadSize);
}

int TCommPackageQueue::outPackage(void* data, std::size_t capacity, std::uint32_t* copied) {
    if (!_Buffer)
        return 0;
    const std::uint32_t r = _ReadIndex.load(std::memory_order_relaxed);
    if (r == _WriteIndex.load(std::memory_order_acquire))
        return 0;
    const unsigned char* slot = slotAt(r);
    // With a stored length of 20 and capacity 8, 8 bytes are copied and the read index still
    // advances, so the other 12 are lost.
    const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(storedLength(slot), capacity));
    if (n > 0)
        std::memcpy(data, slot + kPackageHeadSize, n);
    *copied = n;
    _ReadIndex.store(next(r), std::memory_order_release);
    return 1;
}

int TCommPackageQueue::Read(void* slot, unsigned long index) const {
    if (!_Buffer)
        return 0;
    const std::uint32_t r = _ReadIndex.load(std::memory_order_relaxed);
    const std::uint32_t w = _WriteIndex.load(std::memory_order_acquire);
    const auto count = static_cast<std::uint32_t>(_SlotCount);
    // Entries waiting, with wrap-around: 4 slots, r = 3, w = 1 gives (1 + 4 − 3) % 4 = 2.
    const std::uint32_t waiting = (w + count - r) % count;
    if (index >= waiting)
        return 0;
    std::memcpy(slot, slotAt(static_cast<std::uint32_t>((r + index) % count)),
                static_cast<std::size_t>(_SlotSize));
    return 1;
}

std::uint32_t TCommPackageQueue::frontLength() const {
    if (!_Buffer)
        return 0;
    const std::uint32_t r = _ReadIndex.load(std::memory_order_relaxed);
    if (r == _WriteIndex.load(std::memory_order_acquire))
        return 0;
    return storedLength(slotAt(r));
}

bool TCommPackageQueue::isEmpty() const {
    return _ReadIndex.load(std::memory_order_acquire) ==
           _WriteIndex.load(std::memory_order_acquire);
}

void TCommPackageQueue::clear() {
    // Only the consumer writes the read index, so clear runs on its side; entries the producer
    // adds after the load survive.
    _ReadIndex.store(_WriteIndex.load(std::memory_order_acquire), std::memory_order_release);
}
