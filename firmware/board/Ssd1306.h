#pragma once

#include "Panel.h"
#include "Twi.h"

#include <stdint.h>

// The SSD1306 panel on I2C at 0x3C: the core's panel. Each run is two transactions: a command
// stream that opens a window of the run's columns on its page (horizontal addressing), then a
// data stream of the column bytes. The firmware never sets the Co bit: every transaction is
// all commands (control byte 0x00) or all data (0x40).
class Ssd1306 : public fw::Panel {
public:
    explicit Ssd1306(Twi& twi) : twi_(twi) {}

    // The set-up table; the display stays dark until displayOn(), so the RAM's power-up noise
    // is never seen.
    void setUp(uint8_t height);
    void displayOn();

    void begin(uint8_t page, uint8_t column, uint8_t count) override;
    void put(uint8_t columnByte) override;
    void end() override;

private:
    void commands(const uint8_t* bytes, uint8_t count, bool inFlash);

    Twi& twi_;
};
