/*
 * Runs the three-message display sequence and the receive drain that paces it. startSequence arms
 * step 3 with ackReceived set; each stepSequence tick uses up ackReceived and counts down through
 * text, top band and bottom band. sequenceMessage turns the chosen action into bytes of the shared
 * buffers. drainReceived sets ackReceived again when any package arrives, which lets the next tick
 * write.
 */
#include "DisplaySequence.h"

#include "LogLine.h"

#include <algorithm>
#include <array>
#include <span>

void startSequence(int32_t& sendStep, bool& ackReceived) {
    sendStep = 3;
    ackReceived = true;
}

SequenceAction stepSequence(int32_t& sendStep, bool& ackReceived) {
    if (sendStep <= 0) {
        ackReceived = false;
        return SequenceAction::Stop;
    }
    if (!ackReceived) {
        return SequenceAction::Wait;
    }
    ackReceived = false;
    // The post-decrement returns the old step: step 3 yields WriteText and leaves sendStep at 2;
    // after step 1 it is 0, so the next tick stops.
    const int32_t step = sendStep--;
    switch (step) {
    case 3:
        return SequenceAction::WriteText;
    case 2:
        return SequenceAction::WriteTopBand;
    case 1:
        return SequenceAction::WriteBottomBand;
    // A sendStep above 3 still uses up the answer and counts down, writing nothing.
    default:
        return SequenceAction::Wait;
    }
}

namespace {

template <size_t N>
std::span<const uint8_t> firstBytes(const std::array<uint8_t, N>& buffer, int32_t length) {
    // Example: a length of 120 on a 100-byte buffer gives 100 bytes; a negative length gives none.
    const auto count = static_cast<size_t>(std::clamp<int32_t>(length, 0, N));
    return {buffer.data(), count};
}

} // namespace

std::span<const uint8_t> sequenceMessage(SequenceAction action, const SequenceMessages& messages) {
    switch (action) {
    case SequenceAction::WriteText:
        return firstBytes(messages.text.bytes, messages.text.length);
    case SequenceAction::WriteTopBand:
        return firstBytes(messages.top.bytes, messages.top.length);
    case SequenceAction::WriteBottomBand:
        return firstBytes(messages.bottom.bytes, messages.bottom.length);
    case SequenceAction::Stop:
    case SequenceAction::Wait:
        break;
    }
    return {};
}

int drainReceived(const ReadPackageFunction& readPackage, const LogLineFunction& logLine,
                  bool& ackReceived) {
    std::array<uint8_t, kReceiveBufferSize> buffer{};
    int packages = 0;
    for (;;) {
        const int32_t length = readPackage(buffer.data(), kReceiveBufferSize);
        // An empty package ends the drain too; what is queued behind it waits for the next poll.
        if (length <= 0) {
            break;
        }
        const auto count = static_cast<size_t>(std::min(length, kReceiveBufferSize));
        logLine(hexLogLine(std::span<const uint8_t>(buffer.data(), count)));
        ++packages;
    }
    if (packages > 0) {
        ackReceived = true;
    }
    return packages;
}
