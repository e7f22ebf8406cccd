/*
 * Keeps one flag under a mutex. signal sets it and wakes one waiter, and each wait clears it once
 * seen, so one signal releases one wait.
 */
#include "AutoResetEvent.h"

void AutoResetEvent::signal() {
    {
        std::lock_guard lock(_mutex);
        _set = true;
    }
    _signalled.notify_one();
}

void AutoResetEvent::wait() {
    std::unique_lock lock(_mutex);
    _signalled.wait(lock, [this] { return _set; });
    _set = false;
}

bool AutoResetEvent::waitFor(std::chrono::milliseconds timeout) {
    std::unique_lock lock(_mutex);
    const bool got = _signalled.wait_for(lock, timeout, [this] { return _set; });
    _set = false;
    return got;
}
