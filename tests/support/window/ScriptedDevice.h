#pragma once

#include "DeviceCore.h"
#include "PtyPair.h"

#include <QByteArray>
#include <QObject>
#include <QSocketNotifier>
#include <functional>
#include <span>
#include <vector>

// The display device at the far end of a pseudo-terminal, run by the test's event loop. The
// window opens ptyPath() as its port; every package it sends is decoded, kept and shown by the
// device simulator's core, and answered with whatever the answer script gives: by default the
// device's own answer, but also nothing, noise, empty or over-long frames. Answers can be held
// back to see that the window waits. Destroying it closes the master, which hangs the line up.
class ScriptedDevice : public QObject {
    Q_OBJECT
public:
    using Bytes = std::vector<uint8_t>;
    // The bytes that go back on the line for the package with this index (0 for the first).
    using Answer = std::function<Bytes(const ReceivedPackage&, size_t index)>;

    ScriptedDevice();

    const std::string& ptyPath() const { return pty_.slavePath(); }
    // What the device shows.
    const DeviceCore& core() const { return core_; }
    void setAnswer(Answer answer) { answer_ = std::move(answer); }
    // The device's own answer frame, DB 06 DE.
    const Bytes& ownAnswer() const { return core_.answerFrame(); }
    // While held, answers wait until release() sends them, in order.
    void holdAnswers(bool hold) { hold_ = hold; }
    void release();

    // Puts a payload on the line as one frame, or bytes as they are.
    void sendPackage(std::span<const uint8_t> payload);
    void sendRaw(std::span<const uint8_t> bytes);

    const std::vector<ReceivedPackage>& packages() const { return packages_; }
    std::vector<Bytes> payloads() const;
    // The text messages among them, in order.
    std::vector<QByteArray> texts() const;
    // Runs the event loop until at least count packages came; false after the timeout.
    bool waitForPackages(size_t count, int timeoutMs = 5000);

private:
    void readLine();

    PtyPair pty_;
    DeviceCore core_;
    QSocketNotifier notifier_;
    Answer answer_;
    std::vector<ReceivedPackage> packages_;
    bool hold_ = false;
    std::vector<Bytes> heldAnswers_;
};
