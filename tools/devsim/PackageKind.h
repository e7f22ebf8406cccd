#pragma once

#include "DisplayProtocol.h"

#include <cstdint>
#include <span>
#include <string_view>

// What a received package is to the device.
enum class PackageKind {
    Text,   // a text message: starts with kTextMessagePrefix
    Top,    // upper band: 0x00, kTopBandNumber and kDisplayColumns column bytes
    Bottom, // lower band: 0x00, kBottomBandNumber and kDisplayColumns column bytes
    Other,  // anything else (still answered)
    Empty,  // a frame with no payload
};

PackageKind classifyPackage(std::span<const uint8_t> package);

// "text", "top", "bottom", "other", "empty": the names in the record and the package log.
std::string_view packageKindName(PackageKind kind);
