#pragma once

#include <cstdint>

// A package or an encoded frame as the serial layer holds it: a 32-bit byte count, then the
// bytes. The record lives at the start of a larger buffer, whose size is the capacity, so the
// bytes are reached through Data() rather than a member array.
struct TCommPackageHead {
    std::uint32_t Length = 0;

    unsigned char* Data() noexcept { return reinterpret_cast<unsigned char*>(this + 1); }
    const unsigned char* Data() const noexcept {
        return reinterpret_cast<const unsigned char*>(this + 1);
    }
};

static_assert(sizeof(TCommPackageHead) == 4, "Length is followed directly by the bytes");

// Bytes taken by Length in front of the data, in buffers and in queue slots.
inline constexpr std::uint32_t kPackageHeadSize = sizeof(TCommPackageHead);
