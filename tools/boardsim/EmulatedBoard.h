#pragma once

#include "Atmega328Core.h"
#include "BootRecord.h"
#include "FrameScanner.h"
#include "I2cBus.h"
#include "LineByte.h"
#include "OledModule.h"
#include "UartBridge.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

// The display device as a maker builds it, emulated: an ATmega328P board at 16 MHz running the
// firmware ELF, its UART0 on the USB-serial bridge, and a 128 x 64 or 128 x 32 SSD1306 module
// at 0x3C on its I2C bus. Time is emulated cycles: nothing here looks at a clock, so the same
// bytes at the same cycles give the same run. BoardSession runs it against the wall clock on
// a pseudo-terminal; a test or a measurement may drive it directly, as fast as it goes.
//
// It keeps what a test asks about: every byte on the line with its cycles, each boot package
// the firmware sent, the resets and their causes, and the panel. Not thread-safe.
class EmulatedBoard {
public:
    struct Options {
        std::string firmware;        // the ELF
        int panelRows = 64;          // 64 or 32
        bool keepLineLog = true;     // lineLog() keeps every byte; a long run may not want it
        uint32_t panelNoiseSeed = 1; // what the panel's RAM holds at power-up
        std::function<void(const LineByte&)> lineWatch; // each byte as it is recorded
    };

    static constexpr uint64_t kCyclesPerMs = Atmega328Core::kFrequency / 1000;

    // Powers the board up; throws std::runtime_error when the ELF cannot be loaded.
    explicit EmulatedBoard(Options options);
    EmulatedBoard(const EmulatedBoard&) = delete;
    EmulatedBoard& operator=(const EmulatedBoard&) = delete;

    uint64_t cycle() const { return core_.cycle(); }
    // Runs the board until its clock reaches target. While the reset pin is held, time passes
    // without the chip running, and the pin is released when its time has come.
    Atmega328Core::State runUntil(uint64_t target);

    // Bytes the program wrote, arriving now on a line whose byte takes lineByteCycles.
    void receive(std::span<const uint8_t> bytes, uint64_t lineByteCycles);
    // The bytes the firmware transmitted that have left the UART by now, recorded as reaching
    // the program, or as lost when none listens.
    std::vector<uint8_t> takeTransmitted(bool programListening);

    // Pulls the reset pin low now and releases it holdCycles later (0: a short pulse); the
    // chip runs again from its reset vector with EXTRF set. What arrives meanwhile is lost.
    void holdReset(uint64_t holdCycles);
    bool inReset() const { return inReset_; }

    // Sends the firmware to one of its functions (an ELF symbol), as a wild jump would: for
    // trying what it does when it hangs. False when the ELF has no such function.
    bool jumpTo(const std::string& function);

    Atmega328Core::State state() const { return core_.state(); }
    uint32_t programCounter() const { return core_.programCounter(); }
    const std::vector<LineByte>& lineLog() const { return lineLog_; }
    const std::vector<BootRecord>& boots() const { return boots_; }
    // Resets of the chip after power-up: all of them, and those the reset pin made.
    int resets() const { return resets_; }
    int pinResets() const { return pinResets_; }
    // Resets that nothing outside the chip asked for: the watchdog's.
    int watchdogResets() const { return resets_ - pinResets_; }
    PanelFrame panel() const { return module_.frame(); }
    const OledModule& module() const { return module_; }
    const I2cBus& bus() const { return bus_; }
    uint64_t uartByteCycles() const { return uart_.uartByteCycles(); }

private:
    void record(const LineByte& byte);
    void transmitted(uint8_t value, uint64_t cycle);
    void afterReset();

    Options options_;
    Atmega328Core core_;
    OledModule module_;
    I2cBus bus_;
    UartBridge uart_;
    FrameScanner transmitScanner_;
    size_t transmitted_ = 0;
    std::vector<LineByte> lineLog_;
    std::vector<BootRecord> boots_;
    bool inReset_ = false;
    bool pinReleased_ = false; // the reset that follows is the pin's
    uint64_t releaseAt_ = 0;
    int resets_ = 0;
    int pinResets_ = 0;
};
