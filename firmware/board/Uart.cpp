#include "Uart.h"

#include <avr/interrupt.h>
#include <avr/io.h>
#include <util/atomic.h>

namespace {

fw::ByteRing<kRxRingSize> rxRing;
fw::ByteRing<kTxRingSize> txRing;

constexpr uint16_t kBaudDivisor = 207; // F_CPU / (8 * 9600) - 1, with U2X0

} // namespace

// A byte that finds the ring full is lost, as it would be to an overrun; the frame it belonged
// to is then read as it arrived, and the next head starts clean.
ISR(USART_RX_vect) {
    const uint8_t byte = UDR0;
    rxRing.push(byte);
}

ISR(USART_UDRE_vect) {
    uint8_t byte;
    if (txRing.pop(byte))
        UDR0 = byte;
    else
        UCSR0B = static_cast<uint8_t>(UCSR0B & ~_BV(UDRIE0));
}

void Uart::begin() {
    // U2X0 before the divisor: the emulator (simavr) works out its byte time when the divisor
    // is written, from the U2X0 it sees then. The hardware does not mind the order.
    UCSR0A = _BV(U2X0);
    UBRR0 = kBaudDivisor;
    UCSR0C = _BV(UCSZ01) | _BV(UCSZ00);
    UCSR0B = _BV(RXEN0) | _BV(TXEN0) | _BV(RXCIE0);
}

bool Uart::read(uint8_t& byte) {
    return rxRing.pop(byte);
}

bool Uart::hasInput() const {
    return !rxRing.empty();
}

void Uart::write(uint8_t byte) {
    while (!txRing.push(byte)) {
    }
    ATOMIC_BLOCK(ATOMIC_RESTORESTATE) {
        UCSR0B = static_cast<uint8_t>(UCSR0B | _BV(UDRIE0));
    }
}
