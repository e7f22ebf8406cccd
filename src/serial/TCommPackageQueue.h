#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

// A ring of fixed-size slots, each holding one TCommPackageHead. One slot always stays free,
// so a queue of n slots holds n - 1 entries. One producer (In, inPackage) and one consumer
// (Out, outPackage, Read, frontLength, clear) may work at the same time without a lock: each
// index is written by one side only, a slot is filled before the write index moves past it and
// emptied before the read index does. SetQueue and fRemoveQueue need the queue to themselves.
class TCommPackageQueue {
public:
    // count and slotSize as for SetQueue.
    TCommPackageQueue(unsigned long count, unsigned long slotSize);
    TCommPackageQueue(const TCommPackageQueue&) = delete;
    TCommPackageQueue& operator=(const TCommPackageQueue&) = delete;
    virtual ~TCommPackageQueue();

    // Drops the old storage and everything queued, then makes count slots (at least 2) of
    // slotSize bytes (at least 32). If the storage cannot be had, the queue has none: every
    // operation then finds it empty and full.
    void SetQueue(long count, long slotSize);
    // Copies one whole slot (slotSize bytes) from slot to the back. 1, or 0 when full or
    // without storage; a full queue keeps what it holds.
    int In(const void* slot);
    // Moves the oldest slot (slotSize bytes) into slot. 1, or 0 when empty or without storage.
    int Out(void* slot);
    // Copies the entry index places after the oldest into slot and removes nothing. 1, or 0
    // when fewer than index + 1 entries wait or without storage.
    int Read(void* slot, unsigned long index) const;
    // Frees the storage; the queue then holds nothing.
    void fRemoveQueue();

    // Queues a package given as its bytes: Length = length, then the bytes, at most
    // slotSize - 4 of them. 1, or 0 when full or without storage.
    int inPackage(const void* data, std::uint32_t length);
    // Removes the oldest package and copies min(its Length, capacity) of its bytes to data,
    // storing that count in *copied. 1, or 0 when empty or without storage.
    int outPackage(void* data, std::size_t capacity, std::uint32_t* copied);
    // Length of the oldest package, 0 when none waits.
    std::uint32_t frontLength() const;
    bool isEmpty() const;
    // Drops every entry, from the consumer's side.
    void clear();

    bool hasStorage() const { return _Buffer != nullptr; }
    std::int32_t slotCount() const { return _SlotCount; }
    std::int32_t slotSize() const { return _SlotSize; }

private:
    unsigned char* slotAt(std::uint32_t index) const {
        return _Buffer.get() +
               static_cast<std::size_t>(index) * static_cast<std::size_t>(_SlotSize);
    }
    std::uint32_t next(std::uint32_t index) const {
        return index + 1 == static_cast<std::uint32_t>(_SlotCount) ? 0 : index + 1;
    }
    // Bytes of a stored package, cut to what its slot can hold.
    std::uint32_t storedLength(const unsigned char* slot) const;

    std::unique_ptr<unsigned char[]> _Buffer;
    std::atomic<std::uint32_t> _ReadIndex{0};
    std::atomic<std::uint32_t> _WriteIndex{0};
    std::int32_t _SlotCount = 0;
    std::int32_t _SlotSize = 0;
};
