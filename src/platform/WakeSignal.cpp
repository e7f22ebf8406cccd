#include "WakeSignal.h"

#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

WakeSignal::~WakeSignal() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool WakeSignal::create() {
    fd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    return fd_ >= 0;
}

void WakeSignal::wake() {
    if (pending_.exchange(true))
        return;
    const std::uint64_t one = 1;
    // The counter only saturates after 2^64 - 1 wake-ups, so a failed write cannot lose one.
    [[maybe_unused]] const ssize_t n = ::write(fd_, &one, sizeof one);
}

void WakeSignal::take() {
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t n = ::read(fd_, &count, sizeof count);
    pending_.store(false);
}
