/*
 * Reads, compares and describes terminal attributes, and forces a cooked 4800-baud setup for tests
 * that check whether a program restores a terminal.
 */
#include "LineSettings.h"

#include <cstdio>
#include <cstring>

bool LineSettings::operator==(const LineSettings& other) const {
    const termios& a = attributes;
    const termios& b = other.attributes;
    // Only the four flag words, the control characters and both speeds count; any other termios
    // member is not compared.
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
           cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

std::string LineSettings::describe() const {
    char text[128];
    // Only the output speed is printed; snprintf cuts the text to fit the 128-byte buffer.
    std::snprintf(text, sizeof text, "iflag %x oflag %x cflag %x lflag %x speed %x",
                  attributes.c_iflag, attributes.c_oflag, attributes.c_cflag, attributes.c_lflag,
                  cfgetospeed(&attributes));
    return text;
}

LineSettings lineSettingsOf(int fd) {
    // The result of tcgetattr is not checked, so when it fails the zeroed attributes are returned.
    LineSettings settings;
    ::tcgetattr(fd, &settings.attributes);
    return settings;
}

LineSettings setCookedLine(int fd) {
    termios t{};
    ::tcgetattr(fd, &t);
    t.c_iflag |= ICRNL | IXON;
    t.c_oflag |= OPOST | ONLCR;
    t.c_lflag |= ICANON | ECHO | ECHOE | ISIG;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    cfsetispeed(&t, B4800);
    cfsetospeed(&t, B4800);
    ::tcsetattr(fd, TCSANOW, &t);
    // Reading back shows what the terminal accepted rather than what was asked for.
    return lineSettingsOf(fd);
}
