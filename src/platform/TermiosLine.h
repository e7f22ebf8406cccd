#pragma once

#include "CommLineSettings.h"

#include <termios.h>

// The terminal attributes of a raw serial line with the given settings, built on the
// attributes the device had. The speed is set when it has a Bxxx constant; otherwise it is left
// for setCustomSpeed.
termios rawLineTermios(const termios& current, const CommLineSettings& settings);

// The Bxxx constant of a speed, or B0 when there is none.
speed_t standardSpeedConstant(unsigned long baud);

// Whether a device took the framing and flow control asked for: drivers may drop flags they do
// not support without failing tcsetattr. A pseudo-terminal has no line to frame and always
// reports 8 data bits without parity; that is not held against it.
bool sameLineFlags(const termios& wanted, const termios& applied, bool pseudoTerminal);

// Whether the open device is either side of a pseudo-terminal.
bool isPseudoTerminal(int fd);
