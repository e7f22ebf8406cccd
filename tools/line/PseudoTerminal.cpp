/*
 * Creates a pseudo-terminal pair, keeps both ends open for the object's lifetime and sets the
 * program's end raw at 9600 8N1 through makeRawLine. The board reads and writes the master
 * descriptor. byteCycles reads the program's end's current termios settings each time it is
 * called, so it follows whatever the program has set up since.
 */
#include "PseudoTerminal.h"

#include "RawLine.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Maps the termios speed constants to baud rates; any other speed gives 0, which byteCycles reads
// as unknown and so keeps 9600.
uint32_t baudOf(speed_t speed) {
    switch (speed) {
    case B1200:
        return 1200;
    case B2400:
        return 2400;
    case B4800:
        return 4800;
    case B9600:
        return 9600;
    case B19200:
        return 19200;
    case B38400:
        return 38400;
    case B57600:
        return 57600;
    case B115200:
        return 115200;
    case B230400:
        return 230400;
    default:
        return 0;
    }
}

} // namespace

PseudoTerminal::~PseudoTerminal() {
    if (slave_ >= 0)
        ::close(slave_);
    if (master_ >= 0)
        ::close(master_);
}

// Reads errno, so it must run right after the failing call; returning false lets open() end with
// return fail(...).
bool PseudoTerminal::fail(const std::string& what) {
    error_ = what + ": " + std::strerror(errno);
    return false;
}

bool PseudoTerminal::open() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master_ < 0)
        return fail("posix_openpt");
    if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
        return fail("grantpt/unlockpt");
    char name[128];
    if (::ptsname_r(master_, name, sizeof name) != 0)
        return fail("ptsname");
    path_ = name;
    slave_ = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (slave_ < 0)
        return fail("open " + path_);
    // The line discipline works on the program's side: raw, 9600 8N1, until the program
    // sets the port up itself.
    if (!makeRawLine(slave_))
        return fail("termios " + path_);
    return true;
}

uint64_t PseudoTerminal::byteCycles(uint32_t clockHz) const {
    termios tio{};
    uint32_t baud = 9600;
    int bits = 10;
    if (slave_ >= 0 && ::tcgetattr(slave_, &tio) == 0) {
        if (const uint32_t set = baudOf(::cfgetospeed(&tio)); set != 0)
            baud = set;
        static constexpr int kDataBits[] = {5, 6, 7, 8};
        const int dataBits = kDataBits[(tio.c_cflag & CSIZE) == CS5   ? 0
                                       : (tio.c_cflag & CSIZE) == CS6 ? 1
                                       : (tio.c_cflag & CSIZE) == CS7 ? 2
                                                                      : 3];
        // Start bit, data bits, an optional parity bit, then one or two stop bits: 8N1 gives 10
        // and 8E2 gives 12.
        bits = 1 + dataBits + ((tio.c_cflag & PARENB) != 0 ? 1 : 0) +
               ((tio.c_cflag & CSTOPB) != 0 ? 2 : 1);
    }
    // Rounds to the nearest cycle: at a 16 MHz clock and 9600 8N1, (160000000 + 4800) / 9600 =
    // 16667.
    return (uint64_t{clockHz} * static_cast<uint64_t>(bits) + baud / 2) / baud;
}
