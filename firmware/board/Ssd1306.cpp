#include "Ssd1306.h"

#include "Flash.h"

namespace {

constexpr uint8_t kAddress = 0x3C;
constexpr uint8_t kCommandStream = 0x00;
constexpr uint8_t kDataStream = 0x40;

// Everything the firmware relies on is set here, whatever state the chip was left in by a reset
// of the board alone (the panel keeps its power and its settings).
constexpr uint8_t kSetUp[] TICKERLUM_FLASH = {
    0xAE,       // display off while it is set up
    0xD5, 0x80, // clock: divide by 1, the default oscillator
    0xD3, 0x00, // no vertical offset
    0x40,       // RAM row 0 at the top
    0x8D, 0x14, // the charge pump on: the modules make their own panel voltage
    0x20, 0x00, // horizontal addressing: a run fills its column window on its page
    0xA1,       // column 127 to SEG0 and COM scan reversed: the picture upright with the
    0xC8,       // module's pins at the top, as the modules are mounted
    0xD9, 0xF1, // pre-charge for the internal charge pump
    0xDB, 0x40, // VCOMH level
    0x2E,       // no scrolling
    0xA4,       // show the RAM
    0xA6,       // lit pixels for 1 bits
};

// What differs between the two panels: the rows, how the COM pins are wired, the contrast.
constexpr uint8_t kSetUp64[] TICKERLUM_FLASH = {0xA8, 63, 0xDA, 0x12, 0x81, 0xCF};
constexpr uint8_t kSetUp32[] TICKERLUM_FLASH = {0xA8, 31, 0xDA, 0x02, 0x81, 0x8F};

constexpr uint8_t kDisplayOn = 0xAF;

} // namespace

void Ssd1306::setUp(uint8_t height) {
    commands(kSetUp, sizeof kSetUp, true);
    if (height == 32)
        commands(kSetUp32, sizeof kSetUp32, true);
    else
        commands(kSetUp64, sizeof kSetUp64, true);
}

void Ssd1306::displayOn() {
    commands(&kDisplayOn, 1, false);
}

void Ssd1306::begin(uint8_t page, uint8_t column, uint8_t count) {
    const uint8_t window[] = {
        0x21, column, static_cast<uint8_t>(column + count - 1), // column window
        0x22, page,   page,                                     // page window
    };
    commands(window, sizeof window, false);
    if (twi_.start(kAddress))
        twi_.write(kDataStream);
}

void Ssd1306::put(uint8_t columnByte) {
    twi_.write(columnByte); // a no-op once the transaction has failed
}

void Ssd1306::end() {
    twi_.stop();
}

void Ssd1306::commands(const uint8_t* bytes, uint8_t count, bool inFlash) {
    if (!twi_.start(kAddress) || !twi_.write(kCommandStream))
        return;
    for (uint8_t i = 0; i < count; ++i) {
        if (!twi_.write(inFlash ? fw::flashByte(bytes + i) : bytes[i]))
            return;
    }
    twi_.stop();
}
