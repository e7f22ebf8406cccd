#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// What a received package is to the device.
enum class PackageKind {
    Text,   // a text message: starts with "13#"
    Top,    // upper band: 0x00 0x00 and 84 column bytes
    Bottom, // lower band: 0x00 0x01 and 84 column bytes
    Other,  // anything else (still answered)
    Empty,  // a frame with no payload
};

inline constexpr int kDeviceColumns = 84;
inline constexpr int kBandPackageLength = 2 + kDeviceColumns;

PackageKind classifyPackage(std::span<const uint8_t> package);

// "text", "top", "bottom", "other", "empty": the names in the record and the package log.
std::string_view packageKindName(PackageKind kind);
