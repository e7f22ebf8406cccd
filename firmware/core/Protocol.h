#pragma once

// The display's format on the serial line as the device sees it. docs/protocol.md is the
// protocol; the program's own statement of it is src/display/DisplayProtocol.h, which the
// firmware's tests hold these values against (the firmware cannot include it: it is C++20 and
// the AVR compiler speaks C++14).

#include <stdint.h>

namespace fw {

constexpr uint8_t kFrameHead = 0xDB;
constexpr uint8_t kFrameTail = 0xDE;
constexpr uint8_t kFrameEscape = 0xDC;

// A band message: 0x00, the band's number, then one column byte per column, left to right,
// bit 0 the top pixel.
constexpr uint8_t kBandColumns = 84;
constexpr uint8_t kBandMessageLength = 2 + kBandColumns;
constexpr uint8_t kUpperBand = 0x00;
constexpr uint8_t kLowerBand = 0x01;

// A text message: "13#", then the figures, each closed by '#'.
constexpr uint8_t kTextPrefixLength = 3;
constexpr char kTextPrefix[kTextPrefixLength + 1] = "13#";
constexpr char kFigureEnd = '#';
constexpr uint8_t kFigureCount = 3;

// What the device sends: the answer to every non-empty package, and the boot package once at
// start, B0 <major> <minor> <patch> <reset flags>.
constexpr uint8_t kAnswer = 0x06;
constexpr uint8_t kBootMark = 0xB0;
constexpr uint8_t kBootPackageLength = 5;

} // namespace fw
