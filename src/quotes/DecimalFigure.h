#pragma once

#include <QByteArrayView>
#include <cstdint>
#include <optional>
#include <string>

// A decimal figure exactly as written: its sign, its significant digits and a power of ten, so
// that arithmetic on it needs no rounding.
class DecimalFigure {
public:
    // Reads [+-] (digits [. [digits]] | . digits) [(e|E) [+-] digits] and nothing else: no
    // blanks, no hex, no "inf". Nothing for any other text. An exponent beyond 10^15 either way
    // is held as 10^15: the figure is then far outside what any price can be.
    static std::optional<DecimalFigure> parse(QByteArrayView text);

    bool isZero() const { return digits_.empty(); }
    bool isNegative() const { return negative_; }
    // The significant digits, without leading or trailing zeros; empty for zero.
    const std::string& digits() const { return digits_; }
    // The power of ten of the last digit: the figure is digits() x 10^exponent().
    int64_t exponent() const { return exponent_; }
    // floor(log10 |figure|), for a figure that is not zero.
    int64_t magnitude() const { return exponent_ + int64_t(digits_.size()) - 1; }

private:
    bool negative_ = false;
    std::string digits_;
    int64_t exponent_ = 0;
};
