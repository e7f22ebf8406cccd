#include "PercentChange.h"

#include "Gbk.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <locale.h>

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

qsizetype skipDigits(QByteArrayView text, qsizetype i) {
    while (i < text.size() && isDigit(text[i]))
        ++i;
    return i;
}

// [+-] (digits [. [digits]] | . digits) [(e|E) [+-] digits], and nothing else: strtold on its own
// would also take hex, "inf", "nan" and a prefix of the text.
bool isDecimalNumber(QByteArrayView text) {
    qsizetype i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    const qsizetype integerStart = i;
    i = skipDigits(text, i);
    bool digits = i > integerStart;
    if (i < text.size() && text[i] == '.') {
        const qsizetype fractionStart = ++i;
        i = skipDigits(text, i);
        digits = digits || i > fractionStart;
    }
    if (!digits)
        return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        const qsizetype exponentStart = i;
        i = skipDigits(text, i);
        if (i == exponentStart)
            return false;
    }
    return i == text.size();
}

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

long double toExtended(QByteArrayView text) {
    const QByteArrayView number = trimBlanks(text);
    if (!isDecimalNumber(number))
        throw FigureError(FigureError::Kind::NotANumber,
                          "'" + fromGbk(text).toStdString() +
                              "' is not a valid floating point value");
    const std::string terminated(number.data(), size_t(number.size()));
    const long double value = strtold_l(terminated.c_str(), nullptr, cLocale());
    if (std::isinf(value))
        throw FigureError(FigureError::Kind::NotANumber,
                          "'" + fromGbk(text).toStdString() +
                              "' is not a valid floating point value");
    return value;
}

} // namespace

FigureError::FigureError(Kind kind, const std::string& what)
    : std::runtime_error(what), kind_(kind) {}

QString formatPercentChange(QByteArrayView current, QByteArrayView previous) {
    const long double c = toExtended(current);
    const long double p = toExtended(previous);
    if (p == 0.0L) {
        if (c == 0.0L)
            throw FigureError(FigureError::Kind::InvalidOperation,
                              "Invalid floating point operation");
        throw FigureError(FigureError::Kind::DivisionByZero, "Floating point division by zero");
    }
    const long double r = (c / p - 1.0L) * 10000.0L;
    const long double truncated = std::trunc(r);
    // Also false for NaN and infinities.
    if (!(truncated >= std::numeric_limits<int32_t>::min() &&
          truncated <= std::numeric_limits<int32_t>::max()))
        throw FigureError(FigureError::Kind::Overflow, "Floating point overflow");
    const auto k = int32_t(truncated);
    const long double v = k * 0.01L;

    // Fifteen significant digits of k / 100 never need an exponent; to_chars ignores the locale.
    char text[32];
    const auto written =
        std::to_chars(std::begin(text), std::end(text), v, std::chars_format::general, 15);
    return QString::fromLatin1(text, written.ptr - text);
}
