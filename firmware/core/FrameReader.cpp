/*
 * Decodes a byte stream into payloads, one byte at a time, keeping its state between calls.
 */
#include "FrameReader.h"

#include "Protocol.h"

namespace fw {

bool FrameReader::push(uint8_t byte) {
    if (!escape_ && byte == kFrameHead) {
        // A head resets even mid-frame, so an unfinished frame is dropped.
        length_ = 0;
        oversized_ = false;
        inFrame_ = true;
        return false;
    }
    if (!inFrame_) {
        // Two escapes in a row leave none pending; any other byte clears it.
        escape_ = !escape_ && byte == kFrameEscape;
        return false;
    }
    if (escape_) {
        escape_ = false;
        store(byte);
    } else if (byte == kFrameEscape) {
        escape_ = true;
    } else if (byte == kFrameTail) {
        inFrame_ = false;
        return true;
    } else {
        store(byte);
    }
    return false;
}

void FrameReader::store(uint8_t byte) {
    // Past capacity the byte is lost and length stays at kPayloadCapacity.
    if (length_ < kPayloadCapacity)
        data_[length_++] = byte;
    else
        oversized_ = true;
}

} // namespace fw
