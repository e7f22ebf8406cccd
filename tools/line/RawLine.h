#pragma once

// Sets a serial line raw at 9600 baud, 8N1, without flow control, reads returning at once:
// what a display device's line is until the program sets it up itself. False with errno set.
bool makeRawLine(int fd);
