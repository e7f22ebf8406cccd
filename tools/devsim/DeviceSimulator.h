#pragma once

#include "DeviceCore.h"
#include "SerialLine.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <random>
#include <string>
#include <vector>

struct SimulatorOptions {
    std::string port; // empty: a new pseudo-terminal
    std::string pngPath;
    int pngScale = 6;
    std::string recordPath;
    std::vector<uint8_t> answerPayload{0x06};
    std::chrono::milliseconds answerDelay{0};
    int answerEvery = 1; // 0: never answer
    bool noise = false;
    std::chrono::milliseconds unsolicitedPeriod{0}; // 0: only answer when asked
};

// The device on its line: one poll() loop that reads frames, answers them, keeps the display
// and shows it (terminal view or package lines, picture file, record file).
class DeviceSimulator {
public:
    explicit DeviceSimulator(SimulatorOptions options);
    ~DeviceSimulator();
    DeviceSimulator(const DeviceSimulator&) = delete;
    DeviceSimulator& operator=(const DeviceSimulator&) = delete;

    // Opens the line and the output files, then serves until SIGTERM, SIGINT or SIGHUP.
    // Returns the process exit code.
    int run();

private:
    using Clock = std::chrono::steady_clock;

    struct PendingAnswer {
        Clock::time_point due;
    };

    bool openOutputs();
    void announce();
    bool readLine();
    void received(const ReceivedPackage& package);
    void queueAnswer();
    bool flushOutput();
    void showDisplay();
    void writePicture();
    double secondsSinceStart() const;
    int pollTimeout(Clock::time_point now) const;

    SimulatorOptions options_;
    SerialLine line_;
    DeviceCore core_;
    std::FILE* record_ = nullptr;
    bool terminal_ = false;
    Clock::time_point start_ = Clock::now();
    Clock::time_point nextUnsolicited_{};
    std::deque<PendingAnswer> pending_;
    std::vector<uint8_t> output_;
    std::mt19937 random_{std::random_device{}()};
    std::string lastPackage_;
    uint64_t answerBytesDropped_ = 0;
};
