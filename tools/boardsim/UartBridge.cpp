/*
 * Connects simavr's UART0 to a timed model of the serial line. Incoming bytes wait in arrivals_,
 * and a cycle timer armed by armFeed() calls feed() to raise each one into the receiver. That
 * happens once the byte's turn on the line has come and the firmware has read the previous byte,
 * which the XON notification signals by clearing receiverHolds_. Bytes the firmware writes are
 * stamped, in the output notification, with the cycle their stop bit clears, chained through
 * lineFree_. They then wait in departures_ until takeTransmitted() or cutTransmission() passes
 * them on. The byte time is recomputed from the UART registers each time simavr is about to time a
 * byte.
 */
#include "UartBridge.h"

#include "Atmega328Core.h"

extern "C" {
#include <avr_uart.h>
#include <sim_avr.h>
#include <sim_cycle_timers.h>
#include <sim_io.h>
#include <sim_irq.h>
}

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

// How soon to look again when the receiver still holds a byte: a microsecond. The firmware's
// receive interrupt usually reads it a few cycles after the line's byte time.
constexpr uint64_t kReceiverPollCycles = 16;

// Walks simavr's I/O module list for the UART named '0'; without one the constructor fails by
// throwing.
avr_uart_t* findUart(avr_t* avr) {
    for (avr_io_t* io = avr->io_port; io != nullptr; io = io->next) {
        if (std::strcmp(io->kind, "uart") == 0 && reinterpret_cast<avr_uart_t*>(io)->name == '0')
            return reinterpret_cast<avr_uart_t*>(io);
    }
    throw std::runtime_error("simavr's atmega328p has no UART0");
}

} // namespace

UartBridge::UartBridge(Atmega328Core& core, Recorder recorder, TransmitWatch transmitWatch)
    : core_(core), avr_(core.avr()), uart_(findUart(core.avr())), record_(std::move(recorder)),
      transmitWatch_(std::move(transmitWatch)) {
    input_ = avr_io_getirq(avr_, AVR_IOCTL_UART_GETIRQ('0'), UART_IRQ_INPUT);
    avr_irq_register_notify(
        avr_io_getirq(avr_, AVR_IOCTL_UART_GETIRQ('0'), UART_IRQ_OUTPUT),
        [](avr_irq_t*, uint32_t value, void* param) {
            auto* self = static_cast<UartBridge*>(param);
            // Before simavr times the transmitter with it.
            self->setByteTime();
            const uint64_t now = self->core_.cycle();
            // A byte written while the previous one is still going out starts when the line frees.
            // With 16640 cycles a byte, two bytes written at cycle 0 finish at 16640 and 33280.
            const uint64_t start = std::max(now, self->lineFree_);
            self->lineFree_ = start + self->uartByteCycles();
            self->departures_.push_back({static_cast<uint8_t>(value), now, self->lineFree_});
            if (self->transmitWatch_)
                self->transmitWatch_(static_cast<uint8_t>(value), now);
        },
        this);
    // simavr raises XON whenever its receive FIFO is found empty: the last byte was read.
    avr_irq_register_notify(
        avr_io_getirq(avr_, AVR_IOCTL_UART_GETIRQ('0'), UART_IRQ_OUT_XON),
        [](avr_irq_t*, uint32_t value, void* param) {
            // Only a raised XON clears receiverHolds_, which lets the next feed() deliver a byte.
            if (value != 0)
                static_cast<UartBridge*>(param)->receiverHolds_ = false;
        },
        this);
    setByteTime();
}

uint64_t UartBridge::uartByteCycles() const {
    const uint32_t ubrr = avr_regbit_get(avr_, uart_->ubrrl) |
                          static_cast<uint32_t>(avr_regbit_get(avr_, uart_->ubrrh)) << 8;
    const uint64_t cyclesPerBit = (ubrr + 1) * (avr_regbit_get(avr_, uart_->u2x) ? 8 : 16);
    // Indexed by UCSZ2:0. Codes 4 to 6 count as 8 data bits and code 7 as 9.
    static constexpr int kDataBits[] = {5, 6, 7, 8, 8, 8, 8, 9};
    const int dataBits =
        kDataBits[avr_regbit_get(avr_, uart_->ucsz) | avr_regbit_get(avr_, uart_->ucsz2) << 2];
    const int parityBits = (avr_->data[uart_->r_ucsrc] & 0x30) != 0 ? 1 : 0; // UPMn1:0
    const int stopBits = 1 + avr_regbit_get(avr_, uart_->usbs);
    // For 8N1 with UBRR 103 and U2X off: 104 * 16 = 1664 cycles a bit, times 1 start + 8 data + 0
    // parity + 1 stop bits, gives 16640 cycles.
    return cyclesPerBit * static_cast<uint64_t>(1 + dataBits + parityBits + stopBits);
}

void UartBridge::setByteTime() {
    uart_->cycles_per_byte = uartByteCycles();
}

bool UartBridge::receiverOn() const {
    return avr_regbit_get(avr_, uart_->rxen) != 0;
}

void UartBridge::receive(std::span<const uint8_t> bytes, uint64_t now, uint64_t lineByteCycles) {
    for (const uint8_t value : bytes)
        arrivals_.push_back({value, now, lineByteCycles});
    armFeed();
}

void UartBridge::armFeed() {
    // Only one timer is outstanding at a time. feedArmed_ stays set until feed() finds the queue
    // empty and returns 0.
    if (feedArmed_ || arrivals_.empty())
        return;
    const uint64_t now = core_.cycle();
    // A byte starts no earlier than its own arrival and the end of the previous byte's time on the
    // line. The timer is registered with a delay, hence due - now.
    const uint64_t due = std::max({now, nextStart_, arrivals_.front().arrival});
    avr_cycle_timer_register(
        avr_, due - now,
        [](avr_t*, avr_cycle_count_t when, void* param) -> avr_cycle_count_t {
            return static_cast<UartBridge*>(param)->feed(when);
        },
        this);
    feedArmed_ = true;
}

uint64_t UartBridge::feed(uint64_t now) {
    if (arrivals_.empty()) {
        feedArmed_ = false;
        return 0;
    }
    const Arrival arrival = arrivals_.front();
    const uint64_t due = std::max(nextStart_, arrival.arrival);
    // A timer that fires before the byte's turn returns the absolute cycle to fire again at.
    if (now < due)
        return due;
    // The firmware has not read the previous byte yet, so this one waits and is looked at again
    // every kReceiverPollCycles.
    if (receiverHolds_)
        return now + kReceiverPollCycles;
    arrivals_.pop_front();
    setByteTime(); // before simavr times the receiver with it
    // The start bit begins now; the receiver has the byte once the stop bit is in.
    LineByte byte{LineByte::Direction::ToBoard, arrival.value, false, arrival.arrival,
                  now + uartByteCycles()};
    if (receiverOn()) {
        receiverHolds_ = true;
        avr_raise_irq(input_, arrival.value);
    } else {
        // With RXEN off the byte still takes its time on the line but is recorded as lost.
        byte.lost = true;
    }
    record_(byte);
    // The next start is paced by the sender's line speed, not by the UART's own setting.
    nextStart_ = now + arrival.lineByteCycles;
    if (arrivals_.empty()) {
        feedArmed_ = false;
        return 0;
    }
    return std::max(nextStart_, arrivals_.front().arrival);
}

void UartBridge::loseArrivalsUntil(uint64_t now) {
    while (!arrivals_.empty()) {
        const Arrival arrival = arrivals_.front();
        // Bytes are dropped in line order at the same pacing feed() uses, so nextStart_ ends where
        // it would have been had they been received.
        const uint64_t start = std::max(nextStart_, arrival.arrival);
        if (start > now)
            break;
        arrivals_.pop_front();
        record_({LineByte::Direction::ToBoard, arrival.value, true, arrival.arrival,
                 start + arrival.lineByteCycles});
        nextStart_ = start + arrival.lineByteCycles;
    }
}

std::vector<LineByte> UartBridge::takeTransmitted(uint64_t now) {
    std::vector<LineByte> bytes;
    // Each done is at least the previous one's, because lineFree_ chains them. The loop can
    // therefore stop at the first byte not yet through.
    while (!departures_.empty() && departures_.front().done <= now) {
        const Departure departure = departures_.front();
        departures_.pop_front();
        bytes.push_back({LineByte::Direction::FromBoard, departure.value, false, departure.done,
                         departure.written});
    }
    return bytes;
}

void UartBridge::cutTransmission() {
    const uint64_t now = core_.cycle();
    // Bytes already through are the line's; a byte still being shifted out is cut off.
    std::deque<Departure> through;
    for (const Departure& departure : departures_) {
        if (departure.done <= now)
            through.push_back(departure);
        else
            record_(
                {LineByte::Direction::FromBoard, departure.value, true, now, departure.written});
    }
    departures_ = std::move(through);
    // The line is free at once, so a byte written after the cut starts now rather than after the
    // cut-off byte's stop bit.
    lineFree_ = now;
}

void UartBridge::afterReset() {
    cutTransmission();
    // The receiver is empty after a reset, so the next byte need not wait for an XON.
    receiverHolds_ = false;
    // A reset clears the cycle timers, so the flag is dropped and armFeed() registers a fresh
    // timer for any bytes still queued.
    feedArmed_ = false;
    setByteTime();
    armFeed();
}
