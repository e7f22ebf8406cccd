#pragma once

#include <cstdint>

// One byte on the serial line between the program and the board, with the emulated cycles
// (16 MHz, counted from power-up) at which it passed each end.
struct LineByte {
    enum class Direction : uint8_t { ToBoard, FromBoard };

    Direction direction = Direction::ToBoard;
    uint8_t value = 0;
    // ToBoard: it never reached the firmware (the board was held in reset, or its receiver was
    // off). FromBoard: it never reached a program (a reset cut it off, or no program had the
    // port open).
    bool lost = false;
    // ToBoard: when the harness read it from the pseudo-terminal, that is, when the program
    // had written it. FromBoard: when its stop bit ended and it was handed to the line.
    uint64_t hostCycle = 0;
    // ToBoard: when its stop bit reached the UART (receive complete). FromBoard: when the
    // firmware wrote it to the UART's data register.
    uint64_t uartCycle = 0;
};
