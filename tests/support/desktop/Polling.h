#pragma once

#include <QCoreApplication>
#include <chrono>
#include <thread>

// Polls the condition every 20 ms until it holds or the timeout passes; returns its last value.
// Tests wait for what the program does with this, never with a fixed sleep.
template <typename Condition>
bool pollUntil(Condition&& condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return condition();
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}
