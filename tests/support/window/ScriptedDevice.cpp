/*
 * Reads whatever the window writes to the pseudo-terminal's master each time the notifier reports
 * data, and has the core cut those bytes into packages. Each package is recorded and answered with
 * the bytes the answer script returns. With no script, a package is answered with the core's own
 * answer frame only when it asks for one. While answers are held they queue until release() writes
 * them in order. The accessors copy out the recorded payloads and text packages, and
 * waitForPackages() spins the event loop until enough packages have arrived.
 */
#include "ScriptedDevice.h"

#include <QTest>

ScriptedDevice::ScriptedDevice() : notifier_(pty_.master(), QSocketNotifier::Read) {
    connect(&notifier_, &QSocketNotifier::activated, this, &ScriptedDevice::readLine);
}

void ScriptedDevice::readLine() {
    const PtyPair::Bytes bytes = pty_.readMasterAvailable();
    for (ReceivedPackage& package : core_.feed(bytes)) {
        // Taken before the push, so the first package gets index 0, the second 1, and so on.
        const size_t index = packages_.size();
        packages_.push_back(std::move(package));
        const ReceivedPackage& received = packages_.back();
        // A script overrides the default. Without one, only packages whose answer flag is set get
        // the own frame. An empty answer writes nothing, held or not.
        Bytes answer = answer_ ? answer_(received, index) : received.answer ? ownAnswer() : Bytes();
        if (answer.empty())
            continue;
        if (hold_)
            heldAnswers_.push_back(std::move(answer));
        else
            pty_.writeMaster(answer);
    }
}

void ScriptedDevice::release() {
    for (const Bytes& answer : heldAnswers_)
        pty_.writeMaster(answer);
    // Cleared after writing, so a second release() sends nothing again.
    heldAnswers_.clear();
}

void ScriptedDevice::sendPackage(std::span<const uint8_t> payload) {
    pty_.writeMaster(encodeDeviceFrame(payload));
}

void ScriptedDevice::sendRaw(std::span<const uint8_t> bytes) {
    pty_.writeMaster(bytes.data(), bytes.size());
}

std::vector<ScriptedDevice::Bytes> ScriptedDevice::payloads() const {
    std::vector<Bytes> result;
    for (const ReceivedPackage& package : packages_)
        result.push_back(package.bytes);
    return result;
}

std::vector<QByteArray> ScriptedDevice::texts() const {
    std::vector<QByteArray> result;
    for (const ReceivedPackage& package : packages_)
        if (package.kind == PackageKind::Text)
            result.emplace_back(reinterpret_cast<const char*>(package.bytes.data()),
                                qsizetype(package.bytes.size()));
    return result;
}

bool ScriptedDevice::waitForPackages(size_t count, int timeoutMs) {
    return QTest::qWaitFor([&] { return packages_.size() >= count; }, timeoutMs);
}
