#include "PercentChangeCheck.h"

#include "PercentChange.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void fail(const char* what, const QString& text) {
    std::fprintf(stderr, "formatPercentChange: %s: '%s'\n", what, text.toUtf8().constData());
    std::abort();
}

bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Whether the change is written well; its sign: -1, 0 or 1.
int signOf(const QString& text) {
    qsizetype i = 0;
    const bool negative = text.startsWith(QLatin1Char('-'));
    i += negative;
    const qsizetype integerStart = i;
    while (i < text.size() && isDigit(text[i]))
        ++i;
    const qsizetype integerDigits = i - integerStart;
    if (integerDigits == 0 || integerDigits > 8 || (integerDigits > 1 && text[integerStart] == '0'))
        fail("bad integer part", text);
    if (i < text.size()) {
        if (text[i] != QLatin1Char('.'))
            fail("bad separator", text);
        const qsizetype decimals = text.size() - i - 1;
        if (decimals < 1 || decimals > 2 || text.back() == QLatin1Char('0'))
            fail("bad decimals", text);
        for (++i; i < text.size(); ++i)
            if (!isDigit(text[i]))
                fail("bad decimals", text);
    }
    const bool zero = text == QLatin1String("0") || text == QLatin1String("-0");
    if (zero && negative)
        fail("negative zero", text);
    return zero ? 0 : negative ? -1 : 1;
}

long double plainValue(QByteArrayView text) {
    const std::string terminated(text.data(), size_t(text.size()));
    return std::strtold(terminated.c_str(), nullptr); // the "C" locale is in force here
}

} // namespace

void checkPercentChange(QByteArrayView current, QByteArrayView previous) {
    QString change;
    try {
        change = formatPercentChange(current, previous);
    } catch (const FigureError&) {
        return;
    }
    const int sign = signOf(change);
    // A truncated change may be 0 for figures that differ a little, never the wrong way round.
    const long double ratio = plainValue(current) / plainValue(previous);
    if ((sign > 0 && !(ratio > 1.0L)) || (sign < 0 && !(ratio < 1.0L)))
        fail("sign disagrees with the figures", change);
}
