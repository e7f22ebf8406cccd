#pragma once

#include <stdint.h>

namespace fw {

// The line to the program, as the device writes to it: the UART on the board, a recorder in the
// tests.
class SerialOut {
public:
    // Queues one byte for the line; may wait for room, never for the other side.
    virtual void write(uint8_t byte) = 0;

protected:
    ~SerialOut() = default;
};

} // namespace fw
