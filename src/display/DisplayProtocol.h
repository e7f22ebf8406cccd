#pragma once

// The display device's format on the serial line, the one place that states it: the program
// sets its serial component from here, and the device simulator, the tests and the benchmarks
// read the same values. docs/protocol.md describes it for device makers. No Qt, so the serial
// tests use it too.

#include "FrameFormat.h"
#include "TCommPackageType.h"

#include <cstdint>

// Every message, both ways, is one frame between a head and a tail mark, with single marks; a
// payload byte equal to a mark goes behind the escape byte. A payload holds at most 4096 bytes.
inline constexpr TCommPackageType kDisplayPackageType = cptFrameHeadTail;
inline constexpr FrameFormat kDisplayFrameFormat{
    .FrameHead = 0xDB,
    .FrameTail = 0xDE,
    .FrameCtrl = 0xDC,
    .DoubleFrameMark = false,
    .PackageSize = 4096,
};

// A band message: 0x00, the band's number, then one byte per column of the device, left to
// right, bit 0 the band's top row.
inline constexpr int kDisplayColumns = 84;
inline constexpr std::uint8_t kTopBandNumber = 0x00;
inline constexpr std::uint8_t kBottomBandNumber = 0x01;
inline constexpr int kBandMessageLength = 2 + kDisplayColumns;

// A text message: the prefix, then three figures each closed by '#'. The rotation puts a label
// in front of each figure; the short form has none.
inline constexpr char kTextMessagePrefix[] = "13#";
inline constexpr char kPreviousCloseLabel[] = "Prev: ";
inline constexpr char kCurrentPriceLabel[] = "Open: ";
inline constexpr char kPercentChangeLabel[] = "PCT : ";
