#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

// Looks at eight bytes at once for any of three mark values, so the codec can copy the long
// runs of ordinary bytes between marks instead of testing them one by one.
namespace wordscan {

inline constexpr std::uint64_t kOnes = 0x0101010101010101ull;
inline constexpr std::uint64_t kHighs = 0x8080808080808080ull;

inline std::uint64_t load(const unsigned char* p) noexcept {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// High bit set in the lowest byte of w equal to b. Bytes above it may be flagged wrongly
// (a borrow runs upwards), the lowest flag and "none at all" are exact.
inline std::uint64_t equalBytes(std::uint64_t w, unsigned char b) noexcept {
    const std::uint64_t x = w ^ (kOnes * b);
    return (x - kOnes) & ~x & kHighs;
}

// Index (0..7) of the first of the eight little-endian bytes that equals one of the marks,
// or 8 when none does.
inline unsigned firstMark(std::uint64_t w, unsigned char a, unsigned char b,
                          unsigned char c) noexcept {
    const std::uint64_t m = equalBytes(w, a) | equalBytes(w, b) | equalBytes(w, c);
    return m == 0 ? 8 : static_cast<unsigned>(std::countr_zero(m)) / 8;
}

static_assert(std::endian::native == std::endian::little, "byte order of the word scan");

} // namespace wordscan
