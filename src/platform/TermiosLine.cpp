/*
 * Builds raw serial-line attributes from CommLineSettings on top of the device's current ones, and
 * maps a baud rate to its Bxxx constant. After tcsetattr, sameLineFlags compares what was asked
 * for with what the driver kept. isPseudoTerminal decides whether that check may ignore the
 * data-bit and parity flags.
 */
#include "TermiosLine.h"

#include <array>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <utility>

namespace {

// Only these rates are set through cfsetspeed; any other rate makes standardSpeedConstant return
// B0.
constexpr std::array<std::pair<unsigned long, speed_t>, 11> kStandardSpeeds{{
    {110, B110},
    {300, B300},
    {600, B600},
    {1200, B1200},
    {2400, B2400},
    {4800, B4800},
    {9600, B9600},
    {19200, B19200},
    {38400, B38400},
    {57600, B57600},
    {115200, B115200},
}};

// Any value other than 5, 6 or 7 gives 8 data bits, so 0 or 9 silently become CS8.
tcflag_t characterSize(int dataBits) {
    switch (dataBits) {
    case 5:
        return CS5;
    case 6:
        return CS6;
    case 7:
        return CS7;
    default:
        return CS8;
    }
}

// Mark and Space add CMSPAR (stick parity), where PARODD picks a parity bit always set (Mark) or
// always clear (Space).
tcflag_t parityFlags(Parity parity) {
    switch (parity) {
    case Parity::Odd:
        return PARENB | PARODD;
    case Parity::Even:
        return PARENB;
    case Parity::Mark:
        return PARENB | CMSPAR | PARODD;
    case Parity::Space:
        return PARENB | CMSPAR;
    case Parity::None:
        break;
    }
    return 0;
}

// Every framing flag this code may set is cleared first, so nothing from the device's earlier
// setup survives; sameLineFlags compares the same set.
constexpr tcflag_t kFramingFlags = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS;

} // namespace

// A linear scan of the table, so 250000 yields B0.
speed_t standardSpeedConstant(unsigned long baud) {
    for (const auto& [value, constant] : kStandardSpeeds) {
        if (value == baud)
            return constant;
    }
    return B0;
}

termios rawLineTermios(const termios& current, const CommLineSettings& settings) {
    termios t = current;
    cfmakeraw(&t);
    t.c_cflag &= ~kFramingFlags;
    t.c_cflag |= CLOCAL | CREAD | characterSize(settings.dataBits) | parityFlags(settings.parity);
    if (settings.stopBits != StopBits::One)
        t.c_cflag |= CSTOPB;
    // Bytes with a parity error are passed on as they came, like every other byte.
    t.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK);
    const bool rtsCts =
        settings.flowControl == FlowControl::RtsCts || settings.flowControl == FlowControl::Both;
    const bool xonXoff =
        settings.flowControl == FlowControl::XonXoff || settings.flowControl == FlowControl::Both;
    if (rtsCts)
        t.c_cflag |= CRTSCTS;
    if (xonXoff) {
        t.c_iflag |= IXON | IXOFF;
        // 0x11 and 0x13 are the ASCII DC1 and DC3 characters, the usual XON and XOFF.
        t.c_cc[VSTART] = 0x11;
        t.c_cc[VSTOP] = 0x13;
    }
    // A read of an empty line must fail with EAGAIN, so that a read of 0 bytes means hang-up.
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    // For a rate without a constant the speed bits keep what current had, and the caller must use
    // setCustomSpeed.
    if (const speed_t speed = standardSpeedConstant(settings.baud); speed != B0)
        cfsetspeed(&t, speed);
    return t;
}

bool sameLineFlags(const termios& wanted, const termios& applied, bool pseudoTerminal) {
    constexpr tcflag_t kInputFlags = IXON | IXOFF;
    // On a pseudo-terminal CSIZE and PARENB are left out of the check, so asking for 7 data bits
    // with even parity still matches; CSTOPB and CRTSCTS are always compared.
    const tcflag_t checked = pseudoTerminal ? kFramingFlags & ~(CSIZE | PARENB) : kFramingFlags;
    return (wanted.c_cflag & checked) == (applied.c_cflag & checked) &&
           (wanted.c_iflag & kInputFlags) == (applied.c_iflag & kInputFlags);
}

bool isPseudoTerminal(int fd) {
    // Majors 136..143 are the slaves of the Unix 98 pseudo-terminals, 128..135 their masters,
    // and 5:2 is /dev/ptmx, which a master opened there reports.
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISCHR(info.st_mode))
        return false;
    const unsigned int deviceMajor = major(info.st_rdev);
    return (deviceMajor >= 128 && deviceMajor <= 143) ||
           (deviceMajor == 5 && minor(info.st_rdev) == 2);
}
