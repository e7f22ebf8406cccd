#pragma once

// The firmware carries the version of the project it is built with; the build passes it in.

#include <stdint.h>

#if !defined(TICKERLUM_FIRMWARE_VERSION_MAJOR) || !defined(TICKERLUM_FIRMWARE_VERSION_MINOR) ||    \
    !defined(TICKERLUM_FIRMWARE_VERSION_PATCH)
#error "the build defines TICKERLUM_FIRMWARE_VERSION_MAJOR, _MINOR and _PATCH"
#endif

namespace fw {

constexpr uint8_t kVersionMajor = TICKERLUM_FIRMWARE_VERSION_MAJOR;
constexpr uint8_t kVersionMinor = TICKERLUM_FIRMWARE_VERSION_MINOR;
constexpr uint8_t kVersionPatch = TICKERLUM_FIRMWARE_VERSION_PATCH;

} // namespace fw
