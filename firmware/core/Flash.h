#pragma once

// Constant tables live in flash on the AVR (its RAM is 2 KiB) and are read there with lpm; on the
// host they are ordinary constants.

#include <stdint.h>
#include <string.h>

#ifdef __AVR__
#include <avr/pgmspace.h>
#define TICKERLUM_FLASH PROGMEM
#else
#define TICKERLUM_FLASH
#endif

namespace fw {

inline uint8_t flashByte(const uint8_t* at) {
#ifdef __AVR__
    return pgm_read_byte(at);
#else
    return *at;
#endif
}

inline void copyFromFlash(void* to, const void* from, size_t count) {
#ifdef __AVR__
    memcpy_P(to, from, count);
#else
    memcpy(to, from, count);
#endif
}

} // namespace fw
