#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

using Bytes = std::vector<unsigned char>;

// "DB 00 dc" -> {0xDB, 0x00, 0xDC}; blanks between bytes are optional. Throws
// std::invalid_argument on anything that is not a hex digit or a blank.
Bytes fromHex(std::string_view text);

// {0xDB, 0x00} -> "DB 00", for readable test failures.
std::string toHex(const Bytes& bytes);

// The parts one after the other.
Bytes concat(std::initializer_list<Bytes> parts);
