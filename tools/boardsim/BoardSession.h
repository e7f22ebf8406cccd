#pragma once

#include "EmulatedBoard.h"
#include "PortOpenWatch.h"
#include "PseudoTerminal.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

// The emulated board on a pseudo-terminal, in real time: a thread of its own runs the firmware
// with the emulated clock held to the wall clock, never ahead of it. Under load it may fall
// behind; then it runs as fast as it can to catch up, and after more than kMaxLag it lets the
// rest go (the emulated board then lives a little slower than the wall clock, losing nothing:
// its line is in emulated time too). Bytes the program writes enter the UART at the line's
// speed; what the firmware sends goes back once its stop bit has passed, or is dropped while
// no program has the port open, as a USB-serial bridge drops it.
//
// Everything about the board is read and changed through inspect(), under the lock the thread
// holds while it runs a slice of emulated time (at most kSlice).
class BoardSession {
public:
    struct Options {
        EmulatedBoard::Options board;
        // The common boards reset when a program opens the port: the bridge's DTR pulses the
        // reset pin through a capacitor.
        bool resetOnOpen = true;
        // How long a reset keeps the firmware from running: the bootloader's wait on a board
        // that has one. Power-up does not wait (the bootloaders these boards carry skip it).
        std::chrono::milliseconds bootloaderTime{0};
    };

    static constexpr std::chrono::milliseconds kSlice{2};
    static constexpr std::chrono::milliseconds kMaxLag{100};

    explicit BoardSession(Options options);
    ~BoardSession();
    BoardSession(const BoardSession&) = delete;
    BoardSession& operator=(const BoardSession&) = delete;

    // Powers the board up, opens the pseudo-terminal and starts the thread. False with
    // error() set when the ELF or the pseudo-terminal fails.
    bool start();
    void stop();
    const std::string& error() const { return error_; }

    // The port for the program (TICKERLUM_COM3).
    const std::string& devicePath() const { return terminal_.path(); }

    // Runs f(EmulatedBoard&) under the board's lock, from any thread.
    template <typename F> auto inspect(F&& f) {
        std::lock_guard lock(mutex_);
        return f(*board_);
    }
    // Resets the board as the reset button or the bridge does, with the bootloader's wait.
    void pressReset();
    // How much time the board gave up because it fell behind the wall clock by more than
    // kMaxLag: its clock is that much behind the wall clock's.
    std::chrono::milliseconds lostTime() const {
        return std::chrono::milliseconds(lostTimeMs_.load());
    }

private:
    void run();
    void moveBytes(bool& progress);
    void flushOut();

    Options options_;
    std::unique_ptr<EmulatedBoard> board_;
    PseudoTerminal terminal_;
    PortOpenWatch openWatch_;
    std::mutex mutex_;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    std::atomic<int64_t> lostTimeMs_{0};
    int wakeFd_ = -1;
    std::string pendingOut_; // for the line, not yet taken by the pseudo-terminal
    std::string error_;
};
