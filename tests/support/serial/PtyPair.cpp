/*
 * Opens a raw pseudo-terminal pair and lets a test write to and read from the master end within
 * deadlines. The master is non-blocking, so each loop tries read or write first and only then
 * waits in poll for the time left, which remainingMs turns into poll's millisecond timeout.
 */
#include "PtyPair.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <system_error>
#include <termios.h>
#include <unistd.h>

namespace {

int remainingMs(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // Clamped to 0 once the deadline has passed, so poll returns at once instead of being handed a
    // negative timeout, which would wait without limit.
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

} // namespace

PtyPair::PtyPair() {
    termios raw{};
    // The raw attributes go to openpty, which gives them to the new terminal.
    cfmakeraw(&raw);
    char name[256] = {};
    if (::openpty(&master_, &slave_, name, &raw, nullptr) != 0)
        throw std::system_error(errno, std::generic_category(), "openpty");
    // After this the master is made non-blocking and both descriptors are closed on exec, so
    // programs the test starts do not inherit them.
    slavePath_ = name;
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    ::fcntl(master_, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave_, F_SETFD, FD_CLOEXEC);
}

PtyPair::~PtyPair() {
    closeMaster();
    if (slave_ >= 0)
        ::close(slave_);
}

void PtyPair::closeMaster() {
    if (master_ >= 0)
        ::close(master_);
    // Marking it closed lets the destructor and a second call skip it.
    master_ = -1;
}

bool PtyPair::writeMaster(const void* data, std::size_t length, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::size_t done = 0;
    while (done < length) {
        // A short write just advances done and tries again with the rest.
        const ssize_t n = ::write(master_, bytes + done, length - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        // EAGAIN, no room now, and EINTR wait in poll below; any other error gives up.
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        pollfd fd{master_, POLLOUT, 0};
        // poll returns 0 only when the time left runs out.
        if (::poll(&fd, 1, remainingMs(deadline)) == 0)
            return false;
    }
    return true;
}

PtyPair::Bytes PtyPair::readMaster(std::size_t count, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    Bytes result;
    unsigned char chunk[4096];
    while (result.size() < count) {
        // Never asks for more than remains, so bytes past count stay in the master for later
        // reads. Asking for 10 when 6 arrive before the deadline returns those 6.
        const std::size_t want = std::min(sizeof chunk, count - result.size());
        const ssize_t n = ::read(master_, chunk, want);
        if (n > 0) {
            result.insert(result.end(), chunk, chunk + n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            break;
        pollfd fd{master_, POLLIN, 0};
        if (::poll(&fd, 1, remainingMs(deadline)) == 0)
            break;
    }
    return result;
}

PtyPair::Bytes PtyPair::readMasterAvailable() {
    Bytes result;
    unsigned char chunk[4096];
    for (;;) {
        const ssize_t n = ::read(master_, chunk, sizeof chunk);
        // On the non-blocking master an empty queue ends the loop with an EAGAIN error instead of
        // waiting.
        if (n <= 0)
            break;
        result.insert(result.end(), chunk, chunk + n);
    }
    return result;
}
