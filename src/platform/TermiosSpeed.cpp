/*
 * Sets and reads any line speed through the TCGETS2 and TCSETS2 ioctls, reading the current
 * attributes first so that only the speed fields change.
 */
#include "TermiosSpeed.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

bool setCustomSpeed(int fd, unsigned long baud) {
    termios2 t{};
    if (ioctl(fd, TCGETS2, &t) != 0)
        return false;
    // Clears both the output and the input baud bits, then sets BOTHER so the kernel takes the
    // numeric c_ispeed and c_ospeed.
    t.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
    t.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    t.c_ispeed = static_cast<speed_t>(baud);
    t.c_ospeed = static_cast<speed_t>(baud);
    return ioctl(fd, TCSETS2, &t) == 0;
}

unsigned long terminalSpeed(int fd) {
    termios2 t{};
    if (ioctl(fd, TCGETS2, &t) != 0)
        return 0;
    return t.c_ospeed;
}
