/*
 * Plays the display device on the master side of a pseudo-terminal: each read is decoded by the
 * core, every package is stored with its arrival time, and packages asking for an answer are
 * answered at once or counted until release().
 */
#include "PtyDevice.h"

#include <QTest>
#include <unistd.h>

PtyDevice::PtyDevice() : notifier_(pty_.master(), QSocketNotifier::Read) {
    connect(&notifier_, &QSocketNotifier::activated, this, &PtyDevice::readLine);
}

void PtyDevice::readLine() {
    const PtyPair::Bytes bytes = pty_.readMasterAvailable();
    for (ReceivedPackage& package : core_.feed(bytes)) {
        // Read before the move below, which empties package.
        const bool answer = package.answer;
        packages_.push_back({std::move(package), std::chrono::steady_clock::now()});
        if (!answer)
            continue;
        if (hold_)
            ++answersHeld_;
        else
            pty_.writeMaster(core_.answerFrame());
    }
}

void PtyDevice::release() {
    // Sends one answer frame per held package, leaving the count at zero.
    for (; answersHeld_ > 0; --answersHeld_)
        pty_.writeMaster(core_.answerFrame());
}

void PtyDevice::send(std::span<const uint8_t> payload) {
    pty_.writeMaster(encodeDeviceFrame(payload));
}

std::vector<std::vector<uint8_t>> PtyDevice::payloads() const {
    std::vector<std::vector<uint8_t>> result;
    for (const Package& package : packages_)
        result.push_back(package.received.bytes);
    return result;
}

bool PtyDevice::waitForPackages(size_t count, int timeoutMs) {
    return QTest::qWaitFor([&] { return packages_.size() >= count; }, timeoutMs);
}
