/*
 * Turns termination signals into bytes on a non-blocking pipe, since a handler may do little more
 * than write. The descriptors are file-scope because the handler is a plain function, which limits
 * this to one object per process.
 */
#include "SignalPipe.h"

#include <array>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::array kSignals{SIGTERM, SIGINT, SIGHUP};

int pipeFds[2] = {-1, -1};

// Each number is truncated to one byte, which holds SIGTERM, SIGINT and SIGHUP.
void onSignal(int signalNumber) {
    const auto byte = static_cast<unsigned char>(signalNumber);
    // A full pipe already holds a byte that ends the program; this one may go.
    [[maybe_unused]] const ssize_t n = ::write(pipeFds[1], &byte, 1);
}

void setHandler(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // SA_RESTART makes system calls interrupted by a signal resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (const int signalNumber : kSignals)
        ::sigaction(signalNumber, &action, nullptr);
}

} // namespace

SignalPipe::SignalPipe() {
    if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    setHandler(onSignal);
}

SignalPipe::~SignalPipe() {
    if (!valid())
        return;
    setHandler(SIG_DFL);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    // Reset so that valid() is false afterwards.
    pipeFds[0] = pipeFds[1] = -1;
}

bool SignalPipe::valid() const {
    return pipeFds[0] >= 0;
}

int SignalPipe::fd() const {
    return pipeFds[0];
}

int SignalPipe::take() {
    int first = 0;
    unsigned char bytes[16];
    ssize_t n = 0;
    // Reads until the non-blocking pipe is empty and read fails, keeping only the first byte seen.
    while ((n = ::read(pipeFds[0], bytes, sizeof bytes)) > 0) {
        if (first == 0)
            first = bytes[0];
    }
    // With the default action back, a further signal ends the process at once.
    if (first != 0)
        setHandler(SIG_DFL);
    return first;
}
