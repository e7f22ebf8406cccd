#pragma once

#include "TCommPackageHead.h"

#include <cstddef>
#include <cstdint>

// Appends a chunk received in time-delimited mode to the package under assembly: as many bytes
// as still fit its capacity are kept, the rest of the chunk is dropped. The caller still counts
// the whole chunk as received, so an over-long burst keeps its package open until silence.
// Returns the number of bytes kept.
std::uint32_t collectTimeoutChunk(TCommPackageHead& package, std::uint32_t capacity,
                                  const unsigned char* chunk, std::size_t count) noexcept;
