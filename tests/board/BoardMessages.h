#pragma once

#include "Protocol.h"

#include <cstdint>
#include <string>
#include <vector>

// What the board's tests send and run: the build's firmware images, and frames and band
// messages as the program makes them.

// The build's firmware for the panel with that many rows.
std::string firmwarePath(int rows);

// The bytes of a frame carrying the payload, as the program encodes it.
std::vector<uint8_t> lineFrame(const std::vector<uint8_t>& payload);

// A band message: 00, its number, the 84 column bytes column(x).
template <typename Column> std::vector<uint8_t> bandMessage(uint8_t number, Column column) {
    std::vector<uint8_t> payload{0x00, number};
    for (int x = 0; x < fw::kBandColumns; ++x)
        payload.push_back(static_cast<uint8_t>(column(x)));
    return payload;
}
