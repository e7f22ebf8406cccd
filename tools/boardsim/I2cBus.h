#pragma once

#include <cstdint>

class Atmega328Core;
class I2cTarget;
struct avr_t;
struct avr_twi_t;

// The board's I2C bus: the chip's TWI as master, one target on it (the panel), and the time
// the bus takes. simavr 1.6 hands each byte over at once, where a real bus at 400 kHz takes
// nine clocks of 2.5 us; so TWINT reads as clear until the byte's nine clocks (a start or a
// stop condition: one clock) at the rate set in TWBR and TWSR have passed, and TWSTO reads as
// set until its stop condition is through. A firmware that polls TWINT, as the board layer
// does, then spends the cycles it would spend on the board. (A firmware that waits for the
// TWI interrupt instead would run early: simavr raises it at once.)
class I2cBus {
public:
    I2cBus(Atmega328Core& core, I2cTarget& target);
    I2cBus(const I2cBus&) = delete;
    I2cBus& operator=(const I2cBus&) = delete;

    // After a reset of the chip: no transfer is under way. The target keeps its own state.
    void afterReset();

    // One SCL period at the current bit rate, in CPU cycles.
    uint64_t clockCycles() const;
    // Counts for reports: transactions begun, bytes written after their address byte, and
    // address bytes no target acknowledged.
    uint64_t transactions() const { return transactions_; }
    uint64_t bytes() const { return bytes_; }
    uint64_t unanswered() const { return unanswered_; }

private:
    void message(uint32_t value);
    void control(uint8_t written);
    uint8_t readControl();

    Atmega328Core& core_;
    avr_t* avr_;
    avr_twi_t* twi_ = nullptr;
    I2cTarget& target_;
    bool targetSelected_ = false;
    uint64_t busyUntil_ = 0;           // TWINT reads clear until then
    uint64_t stopUntil_ = 0;           // TWSTO reads set until then
    bool interruptFlagHidden_ = false; // a read hid TWINT, which is still set
    bool stopFlagShown_ = false;       // a read showed TWSTO, which simavr had cleared
    uint64_t transactions_ = 0;
    uint64_t bytes_ = 0;
    uint64_t unanswered_ = 0;
};
