#include "PercentChange.h"

#include "BigNatural.h"
#include "DecimalFigure.h"
#include "Gbk.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <utility>

namespace {

// k counts ten-thousandths of the previous close: 10000 = 10^4.
constexpr size_t kPerCentHundredthsZeros = 4;
// A current price more than 10^7 times the previous close in size is a change far beyond 32
// bits; below that, |k| < 10^12 + 10^4, which has at most this many digits.
constexpr int64_t kWidestMagnitudeGap = 7;
constexpr int kQuotientDigits = 13;

QByteArrayView trimBlanks(QByteArrayView text) {
    while (!text.isEmpty() && text.front() == ' ')
        text = text.sliced(1);
    while (!text.isEmpty() && text.back() == ' ')
        text.chop(1);
    return text;
}

locale_t cLocale() {
    static const locale_t kCLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return kCLocale;
}

[[noreturn]] void throwNotANumber(QByteArrayView text) {
    throw FigureError(FigureError::Kind::NotANumber,
                      "'" + fromGbk(text).toStdString() + "' is not a valid floating point value");
}

[[noreturn]] void throwOverflow() {
    throw FigureError(FigureError::Kind::Overflow, "Floating point overflow");
}

// The figure exactly as written. Which figures are numbers at all stays as extended precision
// has always read them: one it makes infinite is none, and one below its smallest value is zero.
DecimalFigure readFigure(QByteArrayView text) {
    const QByteArrayView number = trimBlanks(text);
    const std::optional<DecimalFigure> figure = DecimalFigure::parse(number);
    if (!figure)
        throwNotANumber(text);
    const std::string terminated(number.data(), size_t(number.size()));
    const long double extended = strtold_l(terminated.c_str(), nullptr, cLocale());
    if (std::isinf(extended))
        throwNotANumber(text);
    if (extended == 0.0L)
        return DecimalFigure();
    return *figure;
}

// floor(numerator / (denominatorDigits followed by denominatorZeros zeros)), for a quotient
// below 10^kQuotientDigits: long division, one decimal place at a time.
int64_t quotient(BigNatural numerator, std::string_view denominatorDigits,
                 size_t denominatorZeros) {
    int64_t result = 0;
    for (int place = kQuotientDigits - 1; place >= 0; --place) {
        const BigNatural step(denominatorDigits, denominatorZeros + size_t(place));
        int digit = 0;
        for (; step <= numerator; ++digit)
            numerator -= step;
        result = result * 10 + digit;
    }
    return result;
}

// k = trunc(10000 (current - previous) / previous) in integers, for a previous close that is
// not zero.
int64_t perCentHundredths(const DecimalFigure& current, const DecimalFigure& previous) {
    if (current.isZero())
        return -10000;
    if (current.magnitude() - previous.magnitude() > kWidestMagnitudeGap)
        throwOverflow();
    // Both as integers on the scale of the smaller exponent, times 10000.
    const int64_t scale = std::min(current.exponent(), previous.exponent());
    BigNatural currentScaled(current.digits(),
                             size_t(current.exponent() - scale) + kPerCentHundredthsZeros);
    BigNatural previousScaled(previous.digits(),
                              size_t(previous.exponent() - scale) + kPerCentHundredthsZeros);
    // 10000 |current - previous|, and the sign of (current - previous) / previous.
    int sign = current.isNegative() ? -1 : 1;
    BigNatural difference;
    if (current.isNegative() != previous.isNegative()) {
        difference = std::move(currentScaled += previousScaled);
    } else if (currentScaled >= previousScaled) {
        difference = std::move(currentScaled -= previousScaled);
    } else {
        difference = std::move(previousScaled -= currentScaled);
        sign = -sign;
    }
    if (previous.isNegative())
        sign = -sign;
    return sign *
           quotient(std::move(difference), previous.digits(), size_t(previous.exponent() - scale));
}

} // namespace

FigureError::FigureError(Kind kind, const std::string& what)
    : std::runtime_error(what), kind_(kind) {}

QString formatPercentChange(QByteArrayView current, QByteArrayView previous) {
    const DecimalFigure c = readFigure(current);
    const DecimalFigure p = readFigure(previous);
    if (p.isZero()) {
        if (c.isZero())
            throw FigureError(FigureError::Kind::InvalidOperation,
                              "Invalid floating point operation");
        throw FigureError(FigureError::Kind::DivisionByZero, "Floating point division by zero");
    }
    const int64_t k = perCentHundredths(c, p);
    if (k < std::numeric_limits<int32_t>::min() || k > std::numeric_limits<int32_t>::max())
        throwOverflow();
    const long double v = int32_t(k) * 0.01L;

    // Fifteen significant digits of k / 100 never need an exponent; to_chars ignores the locale.
    char text[32];
    const auto written =
        std::to_chars(std::begin(text), std::end(text), v, std::chars_format::general, 15);
    return QString::fromLatin1(text, written.ptr - text);
}
