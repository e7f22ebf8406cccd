/*
 * Appends as much of a chunk as fits the package's remaining capacity; a Length already at or past
 * capacity leaves room 0, so nothing is copied.
 */
#include "TimeoutCollector.h"

#include <algorithm>
#include <cstring>

std::uint32_t collectTimeoutChunk(TCommPackageHead& package, std::uint32_t capacity,
                                  const unsigned char* chunk, std::size_t count) noexcept {
    const std::uint32_t room = package.Length < capacity ? capacity - package.Length : 0;
    const auto kept = static_cast<std::uint32_t>(std::min<std::size_t>(count, room));
    if (kept > 0)
        std::memcpy(package.Data() + package.Length, chunk, kept);
    package.Length += kept;
    return kept;
}
