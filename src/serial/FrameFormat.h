#pragma once

#include <cstdint>

// Largest PackageSize the layer accepts: the longest frame, 2 * PackageSize + 4 bytes, must
// still fit the 32-bit Length of a TCommPackageHead, and a payload count must fit an int.
inline constexpr std::uint32_t kMaxPackageSize = (UINT32_MAX - 4) / 2;

// Longest frame the encoder writes for packages of at most packageSize payload bytes.
constexpr std::uint64_t maxFrameSize(std::uint32_t packageSize) {
    return 2 * static_cast<std::uint64_t>(packageSize) + 4;
}

// The codec settings as one value: the encoder takes a copy per frame.
struct FrameFormat {
    unsigned char FrameHead = 0xEB;
    unsigned char FrameTail = 0xEE;
    unsigned char FrameCtrl = 0xEC;
    bool DoubleFrameMark = false;
    std::uint32_t PackageSize = 4096;
};

// The package channel's settings until its owner sets its own: marks EB/EE/EC, single marks,
// packages of up to 4096 bytes.
inline constexpr FrameFormat kDefaultFrameFormat{};
