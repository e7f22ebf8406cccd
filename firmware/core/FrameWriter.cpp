/*
 * Writes head, payload, tail, escaping each special byte.
 */
#include "FrameWriter.h"

#include "Protocol.h"

namespace fw {

void writeFrame(SerialOut& line, const uint8_t* payload, uint8_t length) {
    line.write(kFrameHead);
    for (uint8_t i = 0; i < length; ++i) {
        const uint8_t byte = payload[i];
        // A payload byte equal to the tail goes out as escape, tail.
        if (byte == kFrameHead || byte == kFrameTail || byte == kFrameEscape)
            line.write(kFrameEscape);
        line.write(byte);
    }
    line.write(kFrameTail);
}

} // namespace fw
