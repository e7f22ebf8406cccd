#pragma once

#include "DisplayProtocol.h"

#include <array>
#include <cstdint>

// Sizes of the display state the window keeps: the picture the name is drawn into (as wide as
// the device), the two band message buffers and the text message buffer.
inline constexpr int kNameBitmapWidth = kDisplayColumns;
inline constexpr int kNameBitmapHeight = 20;

inline constexpr int32_t kBandBufferSize = 100;
inline constexpr int32_t kTextBufferSize = 60;

// One received package fits whole.
inline constexpr int32_t kReceiveBufferSize = kDisplayFrameFormat.PackageSize;

using BandBuffer = std::array<uint8_t, kBandBufferSize>;
using TextBuffer = std::array<uint8_t, kTextBufferSize>;

// A message buffer and the length of the message in it, by reference: the window's shared state
// or a test's own.
template <typename Buffer> struct MessageRef {
    Buffer& bytes;
    int32_t& length;
};
using BandMessage = MessageRef<BandBuffer>;
using TextMessage = MessageRef<TextBuffer>;

// The three messages that Show prepares and the display sequence sends.
struct SequenceMessages {
    TextMessage text;
    BandMessage top;
    BandMessage bottom;
};
