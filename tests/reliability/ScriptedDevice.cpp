/*
 * Acts as the device on the master side of a pseudo-terminal: each time the window writes, the
 * notifier calls readLine, the core turns the bytes into whole packages, and each package is
 * stored and answered.
 */
#include "ScriptedDevice.h"

#include <QTest>

ScriptedDevice::ScriptedDevice() : notifier_(pty_.master(), QSocketNotifier::Read) {
    connect(&notifier_, &QSocketNotifier::activated, this, &ScriptedDevice::readLine);
}

void ScriptedDevice::readLine() {
    const PtyPair::Bytes bytes = pty_.readMasterAvailable();
    for (ReceivedPackage& package : core_.feed(bytes)) {
        const size_t index = packages_.size();
        packages_.push_back(std::move(package));
        // The index is the package's position from zero; the script's answer takes precedence over
        // ownAnswer.
        const Bytes answer = answer_ ? answer_(packages_.back(), index) : ownAnswer();
        if (!answer.empty())
            pty_.writeMaster(answer);
    }
}

void ScriptedDevice::sendPackage(std::span<const uint8_t> payload) {
    pty_.writeMaster(encodeDeviceFrame(payload));
}

void ScriptedDevice::sendRaw(std::span<const uint8_t> bytes) {
    pty_.writeMaster(bytes.data(), bytes.size());
}

bool ScriptedDevice::waitForPackages(size_t count, int timeoutMs) {
    return QTest::qWaitFor([&] { return packages_.size() >= count; }, timeoutMs);
}
