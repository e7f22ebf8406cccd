#pragma once

#include "ByteRing.h"
#include "SerialOut.h"

#include <stdint.h>

// Received bytes wait here while the main loop draws: 128 bytes are 133 ms of line at 9600 baud,
// far more than the longest the loop spends on one byte (the first message, which also wipes
// the start picture: about 35 ms on the panel).
constexpr uint8_t kRxRingSize = 128;
// Answers wait here for the line. The device sends at most what it receives (every answer, three
// bytes, needs a package of at least three), so a few answers' worth is plenty.
constexpr uint8_t kTxRingSize = 16;

// UART0 at 9600 baud 8N1 (U2X0 on, UBRR0 207: 9615 baud, +0.16 %), both ways through a ring.
// The interrupt handlers only move bytes; the main loop does the work.
class Uart : public fw::SerialOut {
public:
    void begin();
    // The next received byte; false when none is waiting.
    bool read(uint8_t& byte);
    bool hasInput() const;
    // Waits while the transmit ring is full: the line drains it at one byte per 1.04 ms.
    void write(uint8_t byte) override;
};
