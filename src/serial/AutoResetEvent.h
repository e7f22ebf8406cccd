#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

// An event that stays signalled until one waiter takes the signal. A signal given while
// nobody waits is kept, so it cannot fall between a waiter's decision to wait and its wait.
class AutoResetEvent {
public:
    AutoResetEvent() = default;
    AutoResetEvent(const AutoResetEvent&) = delete;
    AutoResetEvent& operator=(const AutoResetEvent&) = delete;

    void signal();
    // Waits for the signal without limit and takes it.
    void wait();
    // Waits at most timeout; true when the signal came (and is taken), false on time-out.
    bool waitFor(std::chrono::milliseconds timeout);

private:
    std::mutex mutex_;
    std::condition_variable signalled_;
    bool set_ = false;
};
