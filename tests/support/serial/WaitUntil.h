#pragma once

#include <chrono>
#include <thread>

// Polls the condition until it holds or the timeout passes; returns its last value. Tests wait
// for what other threads and processes do with this instead of sleeping for a fixed time. It
// runs no event loop: where queued signals, timers or replies must be delivered meanwhile, a test
// waits with QTest::qWaitFor instead, which does.
template <typename Condition>
bool waitUntil(Condition&& condition,
               std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
