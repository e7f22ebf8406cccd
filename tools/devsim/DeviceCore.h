#pragma once

#include "DisplayProtocol.h"
#include "DisplayState.h"
#include "FrameDecoder.h"
#include "FrameMarks.h"
#include "PackageBuffer.h"
#include "PackageKind.h"

#include <cstdint>
#include <span>
#include <vector>

// One package as the device received it.
struct ReceivedPackage {
    PackageKind kind = PackageKind::Other;
    std::vector<uint8_t> bytes;
    bool answer = false;         // the device answers this one
    bool displayChanged = false; // what the device shows changed
};

// The display device without its line: decodes the frames it is sent (kDisplayFrameFormat),
// keeps what it shows, and says which packages it answers and with which frame. Frames may
// arrive split over any number of feeds.
class DeviceCore {
public:
    DeviceCore();

    // The answer's payload; one byte 0x06 unless set. An empty payload answers with an empty
    // frame.
    void setAnswerPayload(std::vector<uint8_t> payload);
    // Answers only every nth package (the nth, the 2nth, ...); 1 answers all, 0 none.
    void setAnswerEvery(int n);

    // Runs received line bytes through the decoder; returns the packages they completed.
    std::vector<ReceivedPackage> feed(std::span<const uint8_t> bytes);

    // The answer as it goes on the line.
    const std::vector<uint8_t>& answerFrame() const { return answerFrame_; }

    const DisplayState& display() const { return display_; }
    uint64_t packagesReceived() const { return packagesReceived_; }

private:
    FrameMarks marks_{kDisplayFrameFormat};
    PackageBuffer rxPackage_{kDisplayFrameFormat.PackageSize};
    FrameDecoder decoder_;
    std::vector<uint8_t> answerFrame_;
    DisplayState display_;
    int answerEvery_ = 1;
    uint64_t packagesReceived_ = 0;
};

// Frames a payload with the device's marks (for answers, and for tests playing the program).
std::vector<uint8_t> encodeDeviceFrame(std::span<const uint8_t> payload);
