/*
 * Holds a byte FIFO in one vector that may wrap past its end: head_ indexes the oldest byte and
 * count_ counts the stored ones. push and pop copy through the contiguous pieces that back/commit
 * and front/consume expose.
 */
#include "ByteRing.h"

#include <algorithm>
#include <cstring>

ByteRing::ByteRing(std::size_t capacity) : storage_(capacity) {}

void ByteRing::resize(std::size_t capacity) {
    // The new storage is allocated before anything moves, so bad_alloc leaves the ring untouched;
    // pop then lays the content out from index 0.
    std::vector<std::uint8_t> storage(std::max(capacity, count_));
    const std::size_t length = count_;
    pop(storage.data(), length);
    storage_.swap(storage);
    head_ = 0;
    count_ = length;
}

std::size_t ByteRing::push(const std::uint8_t* data, std::size_t length) noexcept {
    std::size_t done = 0;
    while (done < length) {
        const std::span<std::uint8_t> piece = back();
        const std::size_t n = std::min(piece.size(), length - done);
        if (n == 0)
            break;
        std::memcpy(piece.data(), data + done, n);
        commit(n);
        done += n;
    }
    return done;
}

std::size_t ByteRing::pop(std::uint8_t* data, std::size_t length) noexcept {
    std::size_t done = 0;
    while (done < length) {
        const std::span<const std::uint8_t> piece = front();
        const std::size_t n = std::min(piece.size(), length - done);
        if (n == 0)
            break;
        std::memcpy(data + done, piece.data(), n);
        consume(n);
        done += n;
    }
    return done;
}

std::span<const std::uint8_t> ByteRing::front() const noexcept {
    // Example: capacity 8, head 6, count 5 gives the two bytes at 6 and 7; the rest starts at 0.
    return {storage_.data() + head_, std::min(count_, capacity() - head_)};
}

void ByteRing::consume(std::size_t length) noexcept {
    length = std::min(length, count_);
    count_ -= length;
    // Resetting head on empty gives back() the whole storage and keeps % away from a zero
    // capacity.
    head_ = count_ == 0 ? 0 : (head_ + length) % capacity();
}

std::span<std::uint8_t> ByteRing::back() noexcept {
    if (capacity() == 0)
        return {};
    const std::size_t tail = (head_ + count_) % capacity();
    // Room runs to the storage end unless the data wraps or fills it; capacity 8, head 6, count 5
    // puts tail at 3 and room 3.
    const std::size_t length = tail >= head_ && count_ != capacity() ? capacity() - tail : room();
    return {storage_.data() + tail, length};
}

void ByteRing::commit(std::size_t length) noexcept {
    count_ += std::min(length, room());
}
