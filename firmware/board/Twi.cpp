#include "Twi.h"

#include <avr/io.h>
#include <util/twi.h>

namespace {

// About 1 ms of polling (some 8 cycles a round at 16 MHz); a byte takes 22.5 us at 400 kHz.
constexpr uint16_t kWaitRounds = 2000;

} // namespace

void Twi::begin() {
    TWSR = 0;
    TWBR = 12; // (16 MHz / 400 kHz - 16) / 2
    TWCR = _BV(TWEN);
    open_ = false;
}

bool Twi::start(uint8_t address) {
    TWCR = _BV(TWINT) | _BV(TWSTA) | _BV(TWEN);
    if (!waitForStep() || (TW_STATUS != TW_START && TW_STATUS != TW_REP_START)) {
        fail();
        return false;
    }
    open_ = true;
    TWDR = static_cast<uint8_t>(address << 1 | TW_WRITE);
    TWCR = _BV(TWINT) | _BV(TWEN);
    // An acknowledged address reads 0x18; the emulator (simavr 1.6) reports it as 0x28, the
    // status of an acknowledged data byte, which a real TWI never gives here.
    if (!waitForStep() || (TW_STATUS != TW_MT_SLA_ACK && TW_STATUS != TW_MT_DATA_ACK)) {
        fail();
        return false;
    }
    return true;
}

bool Twi::write(uint8_t byte) {
    if (!open_)
        return false;
    TWDR = byte;
    TWCR = _BV(TWINT) | _BV(TWEN);
    if (!waitForStep() || TW_STATUS != TW_MT_DATA_ACK) {
        fail();
        return false;
    }
    return true;
}

void Twi::stop() {
    if (!open_)
        return;
    open_ = false;
    TWCR = _BV(TWINT) | _BV(TWSTO) | _BV(TWEN);
    for (uint16_t round = kWaitRounds; round != 0; --round) {
        if (!(TWCR & _BV(TWSTO)))
            return;
    }
    begin(); // the STOP never went out: start the hardware afresh
}

bool Twi::waitForStep() {
    for (uint16_t round = kWaitRounds; round != 0; --round) {
        if (TWCR & _BV(TWINT))
            return true;
    }
    return false;
}

// After a refusal the transaction ends with a STOP; after a time-out the hardware is reset,
// which lets go of both lines.
void Twi::fail() {
    if (TWCR & _BV(TWINT)) {
        open_ = true;
        stop();
    } else {
        TWCR = 0;
        begin();
    }
}
