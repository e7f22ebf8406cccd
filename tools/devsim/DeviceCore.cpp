/*
 * Wraps the frame decoder and the display state into the device's package handling. feed() hands
 * line bytes to decoder_, and its callback classifies, counts, marks for answering and applies to
 * display_ each package the decoder completes. The answer frame is encoded once, whenever its
 * payload is set, so answering is only a copy of answerFrame().
 */
#include "DeviceCore.h"

#include "FrameEncoder.h"

#include <algorithm>

std::vector<uint8_t> encodeDeviceFrame(std::span<const uint8_t> payload) {
    const FrameFormat& format = kDisplayFrameFormat;
    // Payloads longer than PackageSize are cut to it.
    const auto length = static_cast<uint32_t>(std::min<size_t>(payload.size(), format.PackageSize));
    std::vector<uint8_t> frame(maxFrameSize(length));
    frame.resize(encodeFrame(format, payload.data(), length, frame.data()));
    return frame;
}

DeviceCore::DeviceCore() {
    decoder_.attach(rxPackage_.get(), kDisplayFrameFormat.PackageSize);
    setAnswerPayload({0x06});
}

void DeviceCore::setAnswerPayload(std::vector<uint8_t> payload) {
    answerFrame_ = encodeDeviceFrame(payload);
}

void DeviceCore::setAnswerEvery(int n) {
    answerEvery_ = n < 0 ? 0 : n;
}

std::vector<ReceivedPackage> DeviceCore::feed(std::span<const uint8_t> bytes) {
    std::vector<ReceivedPackage> packages;
    decoder_.feed(bytes.data(), bytes.size(), marks_, [&](const TCommPackageHead& package) {
        ReceivedPackage received;
        received.bytes.assign(package.Data(), package.Data() + package.Length);
        received.kind = classifyPackage(received.bytes);
        ++packagesReceived_;
        // Every package is counted, Empty and Other included; with answerEvery_ 3 the 3rd, 6th and
        // 9th are answered.
        received.answer = answerEvery_ > 0 && packagesReceived_ % answerEvery_ == 0;
        received.displayChanged = display_.apply(received.kind, received.bytes);
        packages.push_back(std::move(received));
    });
    return packages;
}
