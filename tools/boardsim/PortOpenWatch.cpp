/*
 * Opens an inotify instance on a device node and then drains its queued open and close events.
 * opens_ tracks how many opens are still outstanding, and update() reports each time that count
 * rises from zero.
 */
#include "PortOpenWatch.h"

#include <cerrno>
#include <cstring>
#include <sys/inotify.h>
#include <unistd.h>

PortOpenWatch::~PortOpenWatch() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool PortOpenWatch::watch(const std::string& path) {
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0 || ::inotify_add_watch(fd_, path.c_str(), IN_OPEN | IN_CLOSE) < 0) {
        error_ = "inotify on " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

int PortOpenWatch::update() {
    int openings = 0;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n <= 0)
            break;
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if ((event->mask & IN_OPEN) != 0) {
                // Only the step from zero outstanding opens counts, so a second open while the
                // port is already open adds to opens_ but not to openings.
                if (opens_++ == 0)
                    ++openings;
            }
            if ((event->mask & IN_CLOSE) != 0 && opens_ > 0)
                --opens_;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    return openings;
}
