#pragma once

#include "LineByte.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <vector>

class Atmega328Core;
struct avr_irq_t;
struct avr_t;
struct avr_uart_t;

// The board's USB-serial bridge seen from the chip: bytes the program wrote enter UART0's
// receiver one at a time, each at its place in time on a line of the given speed, and the
// bytes the firmware transmits come out once their stop bit has passed.
//
// simavr 1.6 is put right on two points so the emulated line keeps real time: it counts a
// parity bit in every byte whatever the frame (9600 8N1 would take 11 bit times), so the byte
// time is set from UBRR0, U2X0 and the frame before every byte it times; and its receiver never
// overruns but stalls once its FIFO fills, so a byte enters only when the last one has been
// read, which on a firmware that keeps up is always the case.
class UartBridge {
public:
    // Each byte as it reaches the firmware or is lost, and each transmitted byte as it reaches
    // the line or is cut off.
    using Recorder = std::function<void(const LineByte&)>;
    // Each byte the firmware writes to the UART, at the cycle it writes it.
    using TransmitWatch = std::function<void(uint8_t value, uint64_t cycle)>;

    UartBridge(Atmega328Core& core, Recorder recorder, TransmitWatch transmitWatch);
    UartBridge(const UartBridge&) = delete;
    UartBridge& operator=(const UartBridge&) = delete;

    // Bytes the program wrote, read from the line at cycle now; lineByteCycles is one byte's
    // time (start, data, parity and stop bits) at the line's speed.
    void receive(std::span<const uint8_t> bytes, uint64_t now, uint64_t lineByteCycles);
    // While the reset pin is held nothing runs: the bytes whose turn on the line has come by
    // cycle now go nowhere.
    void loseArrivalsUntil(uint64_t now);
    // The transmitted bytes whose stop bit has passed by cycle now, oldest first, not yet
    // recorded: whoever takes them knows whether a program listens.
    std::vector<LineByte> takeTransmitted(uint64_t now);
    // The chip stops transmitting now (its reset pin went low): a byte still being shifted out
    // is cut off.
    void cutTransmission();
    // After any reset: what was still on its way out is cut off, simavr's receiver is empty,
    // and the cycle timers, which every reset clears, are set again.
    void afterReset();

    // One byte's time at the UART's current setting, in cycles.
    uint64_t uartByteCycles() const;

private:
    struct Arrival {
        uint8_t value;
        uint64_t arrival;
        uint64_t lineByteCycles;
    };
    struct Departure {
        uint8_t value;
        uint64_t written;
        uint64_t done;
    };

    uint64_t feed(uint64_t now);
    void armFeed();
    void setByteTime();
    bool receiverOn() const;

    Atmega328Core& core_;
    avr_t* avr_;
    avr_uart_t* uart_ = nullptr;
    avr_irq_t* input_ = nullptr;
    Recorder record_;
    TransmitWatch transmitWatch_;
    std::deque<Arrival> arrivals_;
    std::deque<Departure> departures_;
    uint64_t nextStart_ = 0; // when the next byte's start bit may begin on the line
    uint64_t lineFree_ = 0;  // when the transmitter's last byte has left
    bool feedArmed_ = false;
    bool receiverHolds_ = false; // simavr's receiver holds a byte the firmware has not read
};
