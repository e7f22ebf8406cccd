#pragma once

#include <stdint.h>

namespace fw {

// The payload bytes the device keeps of one frame: a band message (86) with room to spare. A
// longer payload is dropped whole; its frame still ends at its tail and is still answered.
constexpr uint8_t kPayloadCapacity = 96;

// Reads frames off the line one byte at a time with the protocol's reading rules, those of the
// program's own decoder. Each byte is tested in this order, the first match wins:
//   1. no escape pending and the byte is the head: a new, empty package, now in a frame;
//   2. in a frame: an escaped byte is stored; else the escape byte sets the escape; else the
//      tail ends the frame; else the byte is stored;
//   3. outside a frame: only the escape state is kept (so an escaped head opens nothing).
// A byte stored beyond kPayloadCapacity marks the package oversized instead.
class FrameReader {
public:
    // Takes one byte; true when it was a frame's tail. The package (perhaps empty, perhaps
    // oversized) is then in data() and length() until the next push.
    bool push(uint8_t byte);

    const uint8_t* data() const { return data_; }
    // Of an oversized package, the kPayloadCapacity bytes kept.
    uint8_t length() const { return length_; }
    bool oversized() const { return oversized_; }
    bool inFrame() const { return inFrame_; }
    bool escapePending() const { return escape_; }

private:
    void store(uint8_t byte);

    uint8_t data_[kPayloadCapacity] = {};
    uint8_t length_ = 0;
    bool oversized_ = false;
    bool inFrame_ = false;
    bool escape_ = false;
};

} // namespace fw
