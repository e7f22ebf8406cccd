#pragma once

#include "FrameFormat.h"

#include <cstdint>

// Frames one package for the line: head (twice with DoubleFrameMark), the payload with
// FrameCtrl in front of every byte equal to one of the three marks, then the tail (twice with
// DoubleFrameMark). Only the first min(length, PackageSize) payload bytes are encoded.
// out must have room for maxFrameSize(min(length, PackageSize)) bytes; nothing is allocated.
// Returns the number of bytes written to out.
std::uint32_t encodeFrame(const FrameFormat& format, const unsigned char* payload,
                          std::uint32_t length, unsigned char* out) noexcept;
