/*
 * Filters a line log to one direction, dropping lost bytes unless asked, and feeds the rest to a
 * FrameScanner one at a time. Each finished frame becomes a package with its payload and the
 * LineBytes at its head and current index. hex formats bytes as space-separated uppercase pairs.
 */
#include "LinePackages.h"

#include "FrameScanner.h"

#include <cstdio>

std::vector<LinePackage> packagesOnLine(const std::vector<LineByte>& log,
                                        LineByte::Direction direction, bool includeLost) {
    std::vector<LineByte> bytes;
    for (const LineByte& byte : log) {
        if (byte.direction == direction && (includeLost || !byte.lost))
            bytes.push_back(byte);
    }
    FrameScanner scanner;
    std::vector<LinePackage> packages;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (auto package = scanner.take(bytes[i].value, i))
            packages.push_back({std::move(package->payload), bytes[package->head], bytes[i]});
    }
    return packages;
}

std::string hex(const std::vector<uint8_t>& bytes) {
    std::string text;
    for (const uint8_t byte : bytes) {
        char digits[4];
        // digits holds an optional space, two hex digits and the terminator; only the first byte
        // gets no leading space.
        std::snprintf(digits, sizeof digits, text.empty() ? "%02X" : " %02X", byte);
        text += digits;
    }
    return text;
}
