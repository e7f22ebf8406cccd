// The display device's firmware on an ATmega328P board (Uno, Nano) with an SSD1306 panel.
//
// The main loop's path for one byte, which is also the path from a band frame's tail byte to its
// answer: the UART's receive interrupt puts the byte into the receive ring and wakes the CPU
// from idle sleep; the loop takes it out and hands it to the device core (Device::receive); a
// tail that completes a band message draws it (Screen::showBand: one command transaction that
// opens the band's window, one data transaction of 84 column bytes, about 2.1 ms at 400 kHz);
// then the answer DB 06 DE goes into the transmit ring and the UART's data-register-empty
// interrupt puts its first byte into UDR0.

#include "Device.h"
#include "FrameReader.h"
#include "ScreenLayout.h"
#include "Ssd1306.h"
#include "Twi.h"
#include "Uart.h"

#include <avr/interrupt.h>
#include <avr/io.h>
#include <avr/sleep.h>
#include <avr/wdt.h>
#include <util/delay.h>

#ifndef TICKERLUM_PANEL_HEIGHT
#error "the build defines TICKERLUM_PANEL_HEIGHT: 64 or 32"
#endif
#if TICKERLUM_PANEL_HEIGHT == 64
constexpr const fw::ScreenLayout& kLayout = fw::kLayout128x64;
#elif TICKERLUM_PANEL_HEIGHT == 32
constexpr const fw::ScreenLayout& kLayout = fw::kLayout128x32;
#else
#error "TICKERLUM_PANEL_HEIGHT is 64 or 32"
#endif

// Static RAM: the budget is 1 KiB of the 2 KiB, the rest is the stack's. The buffers are what
// counts; the build's avr-size check holds the whole of .data and .bss to the budget.
constexpr uint16_t kStaticRamBudget = 1024;
static_assert(kRxRingSize + kTxRingSize + fw::kPayloadCapacity <= kStaticRamBudget,
              "the buffers fit the static RAM budget");

// Time the panel needs after power-up for its own reset and charge pump before it takes
// commands. After a reset of the board alone the panel is up already; waiting does no harm.
constexpr double kPanelPowerUpMs = 50;

// MCUSR as it was at reset, kept out of the C runtime's zeroing (.noinit) and saved before
// anything else runs: avr-libc's advice, which also switches the watchdog off at once, since after
// a watchdog reset it stays on with its shortest time-out.
uint8_t resetFlags __attribute__((section(".noinit")));

extern "C" void saveResetFlags() __attribute__((naked, used, section(".init3")));
extern "C" void saveResetFlags() {
    resetFlags = MCUSR;
    MCUSR = 0;
    wdt_disable();
}

// The wake-up tick: Timer0 overflows every 16.4 ms (prescaler 1024), so an idle loop still comes
// round to reset the watchdog.
EMPTY_INTERRUPT(TIMER0_OVF_vect)

// A call to a pure virtual function is a bug: hang, and the watchdog restarts the board.
extern "C" void __cxa_pure_virtual() {
    for (;;) {
    }
}

namespace {

Uart uart;
Twi twi;
Ssd1306 panel(twi);
fw::Device device(panel, uart, kLayout);

void startWakeTick() {
    TCCR0A = 0;
    TCCR0B = _BV(CS02) | _BV(CS00);
    TIMSK0 = _BV(TOIE0);
}

// Sleeps until an interrupt, unless a byte came meanwhile: interrupts are re-enabled only by the
// instruction before the sleep, so a byte that arrives in between wakes it at once.
void sleepUntilInterrupt() {
    cli();
    if (uart.hasInput()) {
        sei();
        return;
    }
    sleep_enable();
    sei();
    sleep_cpu();
    sleep_disable();
}

} // namespace

int main() {
    // 1 s: the loop comes round every 16.4 ms when idle and within some 35 ms of a byte's
    // arrival when busy; a stuck loop restarts the board, which says so in its boot package.
    wdt_enable(WDTO_1S);
    // Receiving starts first: what arrives while the panel starts waits in the ring.
    uart.begin();
    startWakeTick();
    set_sleep_mode(SLEEP_MODE_IDLE);
    sei();

    _delay_ms(kPanelPowerUpMs);
    twi.begin();
    panel.setUp(kLayout.height);
    device.showStartPicture();
    panel.displayOn();
    device.sendBootPackage(resetFlags);

    for (;;) {
        wdt_reset();
        uint8_t byte;
        if (uart.read(byte))
            device.receive(byte);
        else
            sleepUntilInterrupt();
    }
}
