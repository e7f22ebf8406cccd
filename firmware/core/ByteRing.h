#pragma once

#include <stdint.h>

namespace fw {

// A ring of bytes between one interrupt handler and the main loop: one side only pushes, the
// other only pops. The indices run freely over 0..255 and each is written by one side only, in
// one store, so neither side needs to block the other; their difference is the count.
template <uint8_t Size> class ByteRing {
    static_assert(Size >= 2 && Size <= 128 && (Size & (Size - 1)) == 0,
                  "a power of two that free-running 8-bit indices can count");

public:
    static constexpr uint8_t size() { return Size; }

    // False, and the byte dropped, when the ring is full.
    bool push(uint8_t byte) {
        const uint8_t head = head_;
        if (static_cast<uint8_t>(head - tail_) == Size)
            return false;
        bytes_[head & (Size - 1)] = byte;
        head_ = static_cast<uint8_t>(head + 1);
        return true;
    }

    // False when the ring is empty.
    bool pop(uint8_t& byte) {
        const uint8_t tail = tail_;
        if (tail == head_)
            return false;
        byte = bytes_[tail & (Size - 1)];
        tail_ = static_cast<uint8_t>(tail + 1);
        return true;
    }

    bool empty() const { return head_ == tail_; }
    bool full() const { return static_cast<uint8_t>(head_ - tail_) == Size; }

private:
    // volatile: the other side changes them between the main loop's reads, and the byte must be
    // in place before the index that publishes it.
    volatile uint8_t bytes_[Size] = {};
    volatile uint8_t head_ = 0;
    volatile uint8_t tail_ = 0;
};

} // namespace fw
