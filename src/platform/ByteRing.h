#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// A fixed-capacity FIFO of bytes. Not synchronised: its owner locks around it.
class ByteRing {
public:
    explicit ByteRing(std::size_t capacity = 0);

    std::size_t capacity() const noexcept { return storage_.size(); }
    std::size_t size() const noexcept { return count_; }
    std::size_t room() const noexcept { return capacity() - count_; }
    bool empty() const noexcept { return count_ == 0; }

    // Moves the content into new storage of the given capacity, or of size() when more is
    // buffered, so nothing is lost. Throws std::bad_alloc and leaves the ring as it was.
    void resize(std::size_t capacity);
    void clear() noexcept { head_ = count_ = 0; }

    // Appends as many of the bytes as there is room for and returns that count.
    std::size_t push(const std::uint8_t* data, std::size_t length) noexcept;
    // Removes up to length of the oldest bytes into data and returns the count.
    std::size_t pop(std::uint8_t* data, std::size_t length) noexcept;

    // The oldest bytes that lie in one piece, and their removal after they were used.
    std::span<const std::uint8_t> front() const noexcept;
    void consume(std::size_t length) noexcept;
    // The free room that lies in one piece after the newest byte, and its filling.
    std::span<std::uint8_t> back() noexcept;
    void commit(std::size_t length) noexcept;

private:
    std::vector<std::uint8_t> storage_;
    std::size_t head_ = 0;
    std::size_t count_ = 0;
};
