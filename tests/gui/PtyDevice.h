#pragma once

#include "DeviceCore.h"
#include "PtyPair.h"

#include <QObject>
#include <QSocketNotifier>
#include <chrono>
#include <vector>

// The display device at the far end of a pseudo-terminal, run by the test's own event loop: the
// window opens ptyPath() as its port, and every package it sends is decoded, kept and answered
// by the device simulator's core. Answers can be held back to see that the window waits.
class PtyDevice : public QObject {
    Q_OBJECT
public:
    struct Package {
        ReceivedPackage received;
        std::chrono::steady_clock::time_point at;
    };

    PtyDevice();

    const std::string& ptyPath() const { return pty_.slavePath(); }
    PtyPair& pty() { return pty_; }
    const DeviceCore& core() const { return core_; }

    // While held, answers wait until release() sends them, one per waiting package.
    void holdAnswers(bool hold) { hold_ = hold; }
    void release();
    // Sends a package of the device's own, asked or not.
    void send(std::span<const uint8_t> payload);

    const std::vector<Package>& packages() const { return packages_; }
    std::vector<std::vector<uint8_t>> payloads() const;
    // Waits, running the event loop, until at least count packages came.
    bool waitForPackages(size_t count, int timeoutMs = 5000);

private:
    void readLine();

    PtyPair pty_;
    DeviceCore core_;
    QSocketNotifier notifier_;
    std::vector<Package> packages_;
    bool hold_ = false;
    int answersHeld_ = 0;
};
