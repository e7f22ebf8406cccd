/*
 * Opens the device's end of the line, either a pseudo-terminal or an existing serial device made
 * raw. For the serial device it keeps the earlier termios settings in saved_, and the destructor
 * puts them back.
 */
#include "SerialLine.h"

#include "RawLine.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

SerialLine::~SerialLine() {
    if (restoreSaved_) {
        ::tcsetattr(fd_, TCSANOW, &saved_);
    }
    if (fd_ >= 0 && !isPseudoTerminal()) {
        ::close(fd_);
    }
}

bool SerialLine::fail(const std::string& what) {
    // Reads errno, so it must follow the failing call directly.
    error_ = what + ": " + std::strerror(errno);
    return false;
}

bool SerialLine::openPseudoTerminal() {
    if (!pseudoTerminal_.open()) {
        error_ = pseudoTerminal_.error();
        return false;
    }
    fd_ = pseudoTerminal_.fd();
    path_ = pseudoTerminal_.path();
    return true;
}

bool SerialLine::openPort(const std::string& devicePath) {
    path_ = devicePath;
    fd_ = ::open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
        return fail("open " + devicePath);
    }
    if (::tcgetattr(fd_, &saved_) != 0) {
        return fail("termios " + devicePath);
    }
    // Set only once saved_ holds real settings, so a failed makeRawLine() still gets them
    // restored.
    restoreSaved_ = true;
    if (!makeRawLine(fd_)) {
        return fail("termios " + devicePath);
    }
    return true;
}
