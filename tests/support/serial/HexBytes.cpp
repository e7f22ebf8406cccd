/*
 * Converts between byte vectors and spaced hexadecimal text, and joins byte vectors.
 */
#include "HexBytes.h"

#include <stdexcept>

namespace {

int nibble(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    throw std::invalid_argument("not a hex digit: " + std::string(1, c));
}

} // namespace

Bytes fromHex(std::string_view text) {
    Bytes out;
    // high holds the first digit of a pair, or -1 between bytes. "DB" sets high to 13, then gives
    // 13 * 16 + 11 = 219, 0xDB.
    int high = -1;
    for (char c : text) {
        if (c == ' ') {
            // A blank may only fall between bytes, so "D B" throws.
            if (high >= 0)
                throw std::invalid_argument("odd number of hex digits");
            continue;
        }
        // Any other character, a tab included, throws from nibble.
        const int v = nibble(c);
        if (high < 0) {
            high = v;
        } else {
            out.push_back(static_cast<unsigned char>(high * 16 + v));
            high = -1;
        }
    }
    // Empty text gives no bytes; a trailing single digit throws.
    if (high >= 0)
        throw std::invalid_argument("odd number of hex digits");
    return out;
}

std::string toHex(const Bytes& bytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char b : bytes) {
        // Blanks go only between bytes, so an empty vector gives an empty string.
        if (!out.empty())
            out += ' ';
        out += kDigits[b >> 4];
        out += kDigits[b & 0xF];
    }
    return out;
}

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}
