#pragma once

#include <atomic>

// Wakes a thread that sleeps in poll(): an eventfd, plus a flag that spares the system call
// while a wake-up is already on its way. The sleeper polls fd() for POLLIN and calls take() when
// it is readable, then looks for its work. A waker does its work first, then calls wake().
class WakeSignal {
public:
    WakeSignal() = default;
    WakeSignal(const WakeSignal&) = delete;
    WakeSignal& operator=(const WakeSignal&) = delete;
    ~WakeSignal();

    // Creates the eventfd; false when the system has none to give.
    bool create();
    int fd() const { return fd_; }

    void wake();
    // Empties the counter, then clears the flag. In the other order a wake-up coming between
    // the two would leave the flag set over an empty counter, and the next waker would skip
    // its wake-up while the sleeper sleeps on.
    void take();

private:
    int fd_ = -1;
    std::atomic<bool> pending_{false};
};
