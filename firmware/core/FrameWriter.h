#pragma once

#include "SerialOut.h"

#include <stdint.h>

namespace fw {

// Sends one frame: the head, the payload with the escape byte in front of every head, tail and
// escape byte, the tail.
void writeFrame(SerialOut& line, const uint8_t* payload, uint8_t length);

} // namespace fw
