#pragma once

#include <stdint.h>

// The I2C master at 400 kHz (TWBR 12, prescaler 1), polled. Every wait is bounded: a device that
// does not answer or a bus held low ends the transaction (the bus is released, the hardware
// reset), never the main loop, and the device goes on answering the program with a dark panel.
class Twi {
public:
    void begin();
    // START and the address for writing; false on no acknowledge or a time-out, and then the
    // transaction is already over.
    bool start(uint8_t address);
    // One byte of the open transaction; false as start().
    bool write(uint8_t byte);
    // STOP, if a transaction is open.
    void stop();

private:
    bool waitForStep();
    void fail();

    bool open_ = false;
};
