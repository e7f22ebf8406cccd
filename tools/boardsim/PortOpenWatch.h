#pragma once

#include <string>

// Who has a serial port open: a USB-serial bridge sees the program open the port (DTR rises)
// and the common boards reset on it. A pseudo-terminal has no modem lines to watch, so this
// counts the opens and closes of its device node through inotify. Descriptors opened before
// the watch began (the board's own) are not counted.
class PortOpenWatch {
public:
    PortOpenWatch() = default;
    ~PortOpenWatch();
    PortOpenWatch(const PortOpenWatch&) = delete;
    PortOpenWatch& operator=(const PortOpenWatch&) = delete;

    // False with error() set when the node cannot be watched.
    bool watch(const std::string& path);
    // Non-blocking descriptor to poll.
    int fd() const { return fd_; }
    const std::string& error() const { return error_; }

    // Reads the events that came. Returns how many times the port went from closed to open.
    int update();
    bool isOpen() const { return opens_ > 0; }

private:
    int fd_ = -1;
    int opens_ = 0;
    std::string error_;
};
