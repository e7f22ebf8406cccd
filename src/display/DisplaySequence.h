#pragma once

#include "DisplayBuffers.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <span>

// What one stepper tick asks the window to do.
enum class SequenceAction {
    Stop,            // sequence finished: stop the stepper timer
    Wait,            // no answer yet (or nothing to write): do nothing this tick
    WriteText,       // write textBuffer, textLength bytes
    WriteTopBand,    // write topBand, topBandLength bytes
    WriteBottomBand, // write bottomBand, bottomBandLength bytes
};

// Show's last step: the next stepper tick writes the text message without waiting for an
// answer. A sequence still running restarts at the text message.
void startSequence(int32_t& sendStep, bool& ackReceived);

// One stepper tick. sendStep 3, 2, 1 name the message to write next (text, upper, lower band);
// each is written only once ackReceived is set, which the tick then clears. At sendStep 0 (or
// below) the tick clears ackReceived and says Stop. A write that moves nothing (empty text,
// port closed) still counts as done: the sequence then waits for whatever package comes next.
SequenceAction stepSequence(int32_t& sendStep, bool& ackReceived);

// The bytes a write action sends: the first bytes of its message's buffer, as many as the
// message's length, clamped to the buffer. Empty for Stop and Wait, and for an empty message
// (which writes nothing but still counts as a step).
std::span<const uint8_t> sequenceMessage(SequenceAction action, const SequenceMessages& messages);

// ReadPackage of the serial component: copies the oldest received package (at most size
// bytes) into buffer and returns its length; 0 or less when nothing waits.
using ReadPackageFunction = std::function<int32_t(void* buffer, int32_t size)>;
using LogLineFunction = std::function<void(const QString& line)>;

// One receive poll: reads packages into a kReceiveBufferSize buffer until readPackage returns 0
// or less and logs one hex line per package. If at least one package was read, ackReceived is set
// (once: several answers in one poll release one message). Returns the number of packages read.
int drainReceived(const ReadPackageFunction& readPackage, const LogLineFunction& logLine,
                  bool& ackReceived);
