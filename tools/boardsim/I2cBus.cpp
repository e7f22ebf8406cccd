#include "I2cBus.h"

#include "Atmega328Core.h"
#include "I2cTarget.h"

extern "C" {
#include <avr_twi.h>
#include <sim_avr.h>
#include <sim_io.h>
#include <sim_irq.h>
}

#include <cstring>
#include <stdexcept>

namespace {

constexpr uint64_t kClocksPerByte = 9; // eight data bits and the acknowledge

avr_twi_t* findTwi(avr_t* avr) {
    for (avr_io_t* io = avr->io_port; io != nullptr; io = io->next) {
        if (std::strcmp(io->kind, "twi") == 0)
            return reinterpret_cast<avr_twi_t*>(io);
    }
    throw std::runtime_error("simavr's atmega328p has no TWI");
}

uint8_t bitMask(avr_regbit_t bit) {
    return static_cast<uint8_t>(bit.mask << bit.bit);
}

} // namespace

I2cBus::I2cBus(Atmega328Core& core, I2cTarget& target)
    : core_(core), avr_(core.avr()), twi_(findTwi(core.avr())), target_(target) {
    avr_irq_register_notify(
        avr_io_getirq(avr_, AVR_IOCTL_TWI_GETIRQ(0), TWI_IRQ_OUTPUT),
        [](avr_irq_t*, uint32_t value, void* param) {
            static_cast<I2cBus*>(param)->message(value);
        },
        this);
    // Beside simavr's own handler of TWCR, which starts each transfer.
    avr_register_io_write(
        avr_, twi_->r_twcr,
        [](avr_t*, avr_io_addr_t, uint8_t value, void* param) {
            static_cast<I2cBus*>(param)->control(value);
        },
        this);
    avr_register_io_read(
        avr_, twi_->r_twcr,
        [](avr_t*, avr_io_addr_t, void* param) {
            return static_cast<I2cBus*>(param)->readControl();
        },
        this);
}

uint64_t I2cBus::clockCycles() const {
    const uint64_t prescaler = uint64_t{1} << (2 * avr_regbit_get(avr_, twi_->twps));
    return 16 + 2 * uint64_t{avr_->data[twi_->r_twbr]} * prescaler;
}

void I2cBus::control(uint8_t written) {
    // The firmware's write replaced the register, TWINT and TWSTO included.
    interruptFlagHidden_ = stopFlagShown_ = false;
    // Writing TWINT as one starts whatever the other bits ask for.
    if ((written & bitMask(twi_->twi.raised)) == 0 || (written & bitMask(twi_->twen)) == 0)
        return;
    const uint64_t now = core_.cycle();
    if ((written & bitMask(twi_->twsto)) != 0)
        stopUntil_ = now + clockCycles();
    else if ((written & bitMask(twi_->twsta)) != 0)
        busyUntil_ = now + clockCycles();
    else
        busyUntil_ = now + kClocksPerByte * clockCycles();
}

uint8_t I2cBus::readControl() {
    // simavr stores what a read handler returns back into the register, so a TWINT hidden
    // from one read must be given back by a later one.
    const uint8_t interruptFlag = bitMask(twi_->twi.raised);
    uint8_t value = avr_->data[twi_->r_twcr];
    if (interruptFlagHidden_)
        value = static_cast<uint8_t>(value | interruptFlag);
    const uint64_t now = core_.cycle();
    interruptFlagHidden_ = now < busyUntil_ && (value & interruptFlag) != 0;
    if (interruptFlagHidden_)
        value = static_cast<uint8_t>(value & ~interruptFlag);
    // simavr ends a stop at once; TWSTO shows it under way until its time is over.
    const uint8_t stopFlag = bitMask(twi_->twsto);
    if (stopFlagShown_)
        value = static_cast<uint8_t>(value & ~stopFlag);
    stopFlagShown_ = now < stopUntil_;
    if (stopFlagShown_)
        value = static_cast<uint8_t>(value | stopFlag);
    return value;
}

void I2cBus::message(uint32_t value) {
    avr_twi_msg_irq_t message;
    message.u.v = value;
    const avr_twi_msg_t& m = message.u.twi;
    avr_irq_t* reply = avr_io_getirq(avr_, AVR_IOCTL_TWI_GETIRQ(0), TWI_IRQ_INPUT);
    // simavr asks for the acknowledge right away, during the message.
    const auto acknowledge = [&](bool ack) {
        avr_raise_irq(reply, avr_twi_irq_msg(TWI_COND_ACK, m.addr, ack ? 1 : 0));
    };
    if (m.msg & TWI_COND_STOP) {
        if (targetSelected_)
            target_.stop();
        targetSelected_ = false;
    }
    if (m.msg & TWI_COND_START) {
        // The address byte of a transaction, after a start or a repeated start.
        if (targetSelected_)
            target_.stop();
        ++transactions_;
        targetSelected_ = target_.start(m.addr);
        if (!targetSelected_)
            ++unanswered_;
        acknowledge(targetSelected_);
    } else if (m.msg & TWI_COND_WRITE) {
        ++bytes_;
        acknowledge(targetSelected_ && target_.write(m.data));
    }
}

void I2cBus::afterReset() {
    // A reset mid-transaction leaves the bus; the target sees no stop, as on a real board,
    // but takes the next start as a new transaction.
    targetSelected_ = false;
    interruptFlagHidden_ = stopFlagShown_ = false;
    busyUntil_ = stopUntil_ = 0;
}
