#pragma once

#include <cstdint>

// How packages are delimited on the line and how callers hand them over.
enum TCommPackageType : std::int32_t {
    cptCompatiblePkg = 0, // head/tail frames; callers pass whole slot images
    cptFrameHeadTail = 1, // head/tail frames; callers pass a buffer and a byte count
    cptFrameTimeout = 2,  // raw bytes; silence on the line ends a received package
};
