#pragma once

#include <QString>
#include <cstdint>
#include <span>

// The memo line for one received package: each byte as two uppercase hex digits, one space
// between bytes, none at either end. {0x06, 0x4F, 0xA0} gives "06 4F A0"; no bytes give "".
QString hexLogLine(std::span<const uint8_t> bytes);
