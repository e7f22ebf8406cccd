#include "WakeSignal.h"

#include <atomic>
#include <gtest/gtest.h>
#include <poll.h>
#include <thread>

namespace {

// A sleeper that polls, takes the wake-ups and then looks for work, against a waker that keeps
// adding work and waking it: whenever work waits, the sleeper must not sleep on.
TEST(WakeSignalTest, NoWakeUpIsLostBetweenWakerAndSleeper) {
    WakeSignal signal;
    ASSERT_TRUE(signal.create());
    constexpr long kRounds = 2000000;
    std::atomic<long> produced{0};
    std::thread waker([&] {
        for (long i = 0; i < kRounds; ++i) {
            produced.fetch_add(1);
            signal.wake();
        }
    });
    long consumed = 0;
    while (consumed < kRounds) {
        pollfd fd{signal.fd(), POLLIN, 0};
        if (::poll(&fd, 1, 5000) == 0) {
            ADD_FAILURE() << "slept with " << produced.load() - consumed << " rounds of work";
            break;
        }
        signal.take();
        consumed = produced.load();
    }
    waker.join();
}

} // namespace
