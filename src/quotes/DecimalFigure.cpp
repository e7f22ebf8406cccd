/*
 * Parses a decimal figure into sign, significant digits and exponent without going through
 * floating point. Leading zeros are dropped while reading, and trailing zeros are folded into the
 * exponent at the end.
 */
#include "DecimalFigure.h"

namespace {

// Exponent digits beyond this cap are absorbed by std::min, so a long exponent cannot overflow
// int64_t.
constexpr int64_t kExponentLimit = 1'000'000'000'000'000;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

std::optional<DecimalFigure> DecimalFigure::parse(QByteArrayView text) {
    DecimalFigure figure;
    qsizetype i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        figure.negative_ = text[i++] == '-';

    bool anyDigit = false;
    bool point = false;
    int64_t fractionDigits = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        // A second point stops the loop, and the check for leftover text then rejects the figure.
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (!isDigit(c))
            break;
        anyDigit = true;
        fractionDigits += point ? 1 : 0;
        // Zeros before the first nonzero digit still count as digits and fraction places, but are
        // not kept.
        if (c != '0' || !figure.digits_.empty())
            figure.digits_ += c;
    }
    if (!anyDigit)
        return std::nullopt;

    int64_t exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            negativeExponent = text[i++] == '-';
        const qsizetype exponentStart = i;
        for (; i < text.size() && isDigit(text[i]); ++i)
            exponent = std::min(exponent * 10 + (text[i] - '0'), kExponentLimit);
        if (i == exponentStart)
            return std::nullopt;
        if (negativeExponent)
            exponent = -exponent;
    }
    // Any leftover character, such as a blank or a second point, rejects the whole text.
    if (i != text.size())
        return std::nullopt;

    // The first digit kept is not zero, so a figure with digits has a last one that is not.
    std::string& digits = figure.digits_;
    const size_t trailingZeros =
        digits.empty() ? 0 : digits.size() - 1 - digits.find_last_not_of('0');
    digits.resize(digits.size() - trailingZeros);
    // "12.50e3" leaves digits "1250" and fractionDigits 2; one trailing zero moves out, giving 125
    // with exponent 3 - 2 + 1 = 2, that is 12500. Zero keeps empty digits but may keep a nonzero
    // exponent.
    figure.exponent_ = exponent - fractionDigits + int64_t(trailingZeros);
    return figure;
}
