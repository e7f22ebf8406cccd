#include "SerialLine.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

bool makeRaw(int fd, speed_t speed) {
    termios tio{};
    if (tcgetattr(fd, &tio) != 0) {
        return false;
    }
    cfmakeraw(&tio);
    tio.c_cflag &= ~static_cast<tcflag_t>(CSTOPB | PARENB | CRTSCTS | CSIZE);
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (speed != B0) {
        cfsetispeed(&tio, speed);
        cfsetospeed(&tio, speed);
    }
    return tcsetattr(fd, TCSANOW, &tio) == 0;
}

} // namespace

SerialLine::~SerialLine() {
    if (restoreSaved_) {
        ::tcsetattr(fd_, TCSANOW, &saved_);
    }
    if (slave_ >= 0) {
        ::close(slave_);
    }
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

bool SerialLine::fail(const std::string& what) {
    error_ = what + ": " + std::strerror(errno);
    return false;
}

bool SerialLine::openPseudoTerminal() {
    fd_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
        return fail("posix_openpt");
    }
    if (grantpt(fd_) != 0 || unlockpt(fd_) != 0) {
        return fail("grantpt/unlockpt");
    }
    char name[128];
    if (ptsname_r(fd_, name, sizeof name) != 0) {
        return fail("ptsname");
    }
    path_ = name;
    slave_ = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (slave_ < 0) {
        return fail("open " + path_);
    }
    // The line discipline works on the slave side: raw there, so nothing is echoed or changed.
    if (!makeRaw(slave_, B9600)) {
        return fail("termios " + path_);
    }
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
    restoreSaved_ = true;
    if (!makeRaw(fd_, B9600)) {
        return fail("termios " + devicePath);
    }
    return true;
}
