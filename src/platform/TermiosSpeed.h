#pragma once

// Line speeds through the kernel's termios2 interface, which takes any speed in bits per second.
// Kept apart from TermiosLine because <asm/termbits.h> and <termios.h> cannot meet in one file.

// Sets input and output speed of the open terminal; false when the driver refuses.
bool setCustomSpeed(int fd, unsigned long baud);

// The output speed of the open terminal in bits per second, or 0 when it cannot be read.
unsigned long terminalSpeed(int fd);
