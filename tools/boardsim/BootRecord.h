#pragma once

#include <cstdint>

// A boot package the firmware sent: B0 <major> <minor> <patch> <reset flags>, the flags being
// MCUSR as the firmware found it at start.
struct BootRecord {
    static constexpr uint8_t kMark = 0xB0;
    static constexpr uint8_t kPowerOn = 0x01;  // PORF
    static constexpr uint8_t kExternal = 0x02; // EXTRF: the reset pin
    static constexpr uint8_t kBrownOut = 0x04; // BORF
    static constexpr uint8_t kWatchdog = 0x08; // WDRF

    uint64_t cycle = 0; // when the firmware wrote the package's tail to the UART
    uint8_t major = 0, minor = 0, patch = 0;
    uint8_t resetFlags = 0;

    bool watchdog() const { return (resetFlags & kWatchdog) != 0; }
};
