#pragma once

#include "LineByte.h"

#include <cstdint>
#include <string>
#include <vector>

// One package on the line between the program and the board, cut out of the recorded bytes,
// with the cycles at which its head and tail byte passed each end.
struct LinePackage {
    std::vector<uint8_t> payload;
    LineByte head;
    LineByte tail;
};

// The packages of one direction in the board's line log. Bytes that were lost on their way
// (the board in reset, no program listening) count only with includeLost: the program's
// messages as it wrote them include them, what the firmware received does not.
std::vector<LinePackage> packagesOnLine(const std::vector<LineByte>& log,
                                        LineByte::Direction direction, bool includeLost);

// "DB 00 01", for failure messages.
std::string hex(const std::vector<uint8_t>& bytes);
