/*
 * Checks one call of formatPercentChange against an exact integer model and aborts on any
 * disagreement. modelFigure turns each text into a 128-bit mantissa and a power of ten,
 * modelChange derives the truncated change k or the expected error kind, and checkPercentChange
 * compares the program's text or FigureError with that wherever the model can tell. In every case
 * a returned change must also pass signOf's format rules, and its sign must match the ratio of the
 * two figures read as long double.
 */
#include "PercentChangeCheck.h"

#include "PercentChange.h"

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// __extension__ keeps pedantic builds from warning about the GNU __int128 type, which holds
// magnitudes up to about 1.7 x 10^38.
__extension__ typedef __int128 Int128;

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
    // The integer part has one to eight digits and no leading zero except a lone 0; eight digits
    // is the most k / 100 reaches while k fits 32 bits (2147483647 / 100 = 21474836).
    if (integerDigits == 0 || integerDigits > 8 || (integerDigits > 1 && text[integerStart] == '0'))
        fail("bad integer part", text);
    if (i < text.size()) {
        if (text[i] != QLatin1Char('.'))
            fail("bad separator", text);
        const qsizetype decimals = text.size() - i - 1;
        // Decimals are one or two digits and never end in 0, so "0.5" passes while "0.50" and "1."
        // abort; that also leaves "0" and "-0" as the only zero texts.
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
    // strtold needs a terminated string and the view carries none, so the bytes are copied first;
    // text strtold cannot read gives 0.
    const std::string terminated(text.data(), size_t(text.size()));
    return std::strtold(terminated.c_str(), nullptr); // the "C" locale is in force here
}

// The exact model: a figure as mantissa x 10^exponent in 128-bit integers, for the figures
// small enough for it, and k = trunc(10000 (c - p) / p) straight from the definition.
struct ModelFigure {
    enum class Form { Number, NotANumber, TooLarge } form = Form::NotANumber;
    Int128 mantissa = 0;
    int exponent = 0;
};

// Thirty digits keep a mantissa under 10^30; a figure past these bounds leaves the model unable to
// tell.
constexpr int kModelDigits = 30;
constexpr int kModelExponent = 60;
constexpr int kModelScaledDigits = 33; // 10000 (c - p) stays below 2 x 10^37

ModelFigure modelFigure(QByteArrayView text) {
    while (text.startsWith(' '))
        text = text.sliced(1);
    while (text.endsWith(' '))
        text.chop(1);
    ModelFigure figure;
    bool negative = false;
    if (text.startsWith('-') || text.startsWith('+')) {
        negative = text.front() == '-';
        text = text.sliced(1);
    }
    const qsizetype e = std::max(text.indexOf('e'), text.indexOf('E'));
    const QByteArrayView significand = e < 0 ? text : text.first(e);
    const qsizetype point = significand.indexOf('.');
    const QByteArrayView whole = point < 0 ? significand : significand.first(point);
    const QByteArrayView fraction = point < 0 ? QByteArrayView() : significand.sliced(point + 1);
    const auto allDigits = [](QByteArrayView part) {
        for (const char c : part)
            if (c < '0' || c > '9')
                return false;
        return true;
    };
    if (!allDigits(whole) || !allDigits(fraction) || whole.size() + fraction.size() == 0)
        return figure;
    int exponent = 0;
    if (e >= 0) {
        QByteArrayView power = text.sliced(e + 1);
        const bool negativePower = power.startsWith('-');
        if (power.startsWith('-') || power.startsWith('+'))
            power = power.sliced(1);
        if (power.isEmpty() || !allDigits(power))
            return figure;
        while (power.size() > 1 && power.front() == '0')
            power = power.sliced(1);
        // From here a well-formed figure the model cannot hold is TooLarge, not NotANumber: more
        // than three exponent digits, more than 30 significant digits, or an exponent past 60.
        figure.form = ModelFigure::Form::TooLarge;
        if (power.size() > 3)
            return figure;
        exponent = (negativePower ? -1 : 1) * int(power.toInt());
    }
    figure.form = ModelFigure::Form::TooLarge;
    const QByteArray all = whole.toByteArray() + fraction.toByteArray();
    QByteArrayView digits = all;
    // Normalises the figure: "12.50e1" gives digits 1250 with exponent 1 - 2 = -1, and moving the
    // trailing zero into the exponent leaves 125 x 10^0; all zeros give mantissa 0 and exponent 0.
    exponent -= int(fraction.size());
    while (digits.startsWith('0'))
        digits = digits.sliced(1);
    while (digits.endsWith('0')) {
        digits.chop(1);
        ++exponent;
    }
    if (digits.isEmpty())
        exponent = 0;
    if (digits.size() > kModelDigits || std::abs(exponent) > kModelExponent)
        return figure;
    for (const char c : digits)
        figure.mantissa = figure.mantissa * 10 + (c - '0');
    if (negative)
        figure.mantissa = -figure.mantissa;
    figure.exponent = exponent;
    figure.form = ModelFigure::Form::Number;
    return figure;
}

int decimalDigits(Int128 value) {
    int digits = 0;
    for (; value != 0; value /= 10)
        ++digits;
    return digits;
}

// The change the model expects, or the kind of error; nothing when it cannot tell.
struct ModelChange {
    bool known = false;
    QString text;
    bool error = false;
    FigureError::Kind kind = FigureError::Kind::NotANumber;
};

ModelChange modelChange(QByteArrayView current, QByteArrayView previous) {
    const ModelFigure c = modelFigure(current);
    const ModelFigure p = modelFigure(previous);
    ModelChange change;
    // A malformed figure decides the outcome even when the other figure is TooLarge; the kind
    // stays the default NotANumber.
    if (c.form == ModelFigure::Form::NotANumber || p.form == ModelFigure::Form::NotANumber) {
        change.known = change.error = true;
        return change;
    }
    if (c.form == ModelFigure::Form::TooLarge || p.form == ModelFigure::Form::TooLarge)
        return change;
    // Both figures are brought to the smaller exponent: "1.05" (105 x 10^-2) against "1" gives 105
    // and 100, so k = 10000 x 5 / 100 = 500.
    const int scale = std::min(c.exponent, p.exponent);
    Int128 cScaled = c.mantissa;
    Int128 pScaled = p.mantissa;
    // Checking the digit count before scaling keeps both values under 10^33, so the
    // multiplications below cannot overflow.
    if (decimalDigits(c.mantissa) + (c.exponent - scale) > kModelScaledDigits ||
        decimalDigits(p.mantissa) + (p.exponent - scale) > kModelScaledDigits)
        return change;
    for (int i = scale; i < c.exponent; ++i)
        cScaled *= 10;
    for (int i = scale; i < p.exponent; ++i)
        pScaled *= 10;
    change.known = true;
    // 0 / 0 is an invalid operation; any other figure over 0 is a division by zero.
    if (pScaled == 0) {
        change.error = true;
        change.kind =
            cScaled == 0 ? FigureError::Kind::InvalidOperation : FigureError::Kind::DivisionByZero;
        return change;
    }
    const Int128 k = 10000 * (cScaled - pScaled) / pScaled; // C++ division truncates toward zero
    if (k < INT32_MIN || k > INT32_MAX) {
        change.error = true;
        change.kind = FigureError::Kind::Overflow;
        return change;
    }
    // Printing the magnitude lets a small negative k keep its sign: k = -5 gives "-0.05", and k =
    // -6666 (1 against 3) gives "-66.66".
    const long long whole = (long long)(k < 0 ? -k : k);
    char text[32];
    std::snprintf(text, sizeof text, "%s%lld.%02lld", k < 0 ? "-" : "", whole / 100, whole % 100);
    change.text = QString::fromLatin1(text);
    // Trailing zeros go first and then a bare point, so k = 500 gives "5.00", then "5", and k = 0
    // gives "0".
    while (change.text.endsWith(QLatin1Char('0')))
        change.text.chop(1);
    if (change.text.endsWith(QLatin1Char('.')))
        change.text.chop(1);
    return change;
}

} // namespace

void checkPercentChange(QByteArrayView current, QByteArrayView previous) {
    const ModelChange expected = modelChange(current, previous);
    QString change;
    try {
        change = formatPercentChange(current, previous);
    } catch (const FigureError& error) {
        // An unknown model outcome accepts any FigureError; a known change rejects every one, and
        // a known error needs the same kind.
        if (expected.known && !expected.error)
            fail("an error where the model has a change", expected.text);
        if (expected.known && error.kind() != expected.kind)
            fail("another kind of error than the model's", QString::fromUtf8(error.what()));
        return;
    }
    if (expected.known) {
        if (expected.error)
            fail("a change where the model has an error", change);
        if (change != expected.text)
            fail(("differs from the model's " + expected.text.toStdString()).c_str(), change);
    }
    // signOf runs on every returned change, so the format rules hold even where the model could
    // not tell.
    const int sign = signOf(change);
    // A truncated change may be 0 for figures that differ a little, never the wrong way round.
    // Extended precision tells the order reliably only for figures it holds to 64 bits.
    const long double c = plainValue(current);
    const long double p = plainValue(previous);
    if (std::fpclassify(c) == FP_SUBNORMAL || std::fpclassify(p) == FP_SUBNORMAL)
        return;
    // The ratio gives the sign of (c - p) / p for either sign of p, where c > p would not; the
    // negated comparisons make a NaN ratio count as a disagreement for a nonzero sign, and a sign
    // of 0 is not checked.
    const long double ratio = c / p;
    if ((sign > 0 && !(ratio > 1.0L)) || (sign < 0 && !(ratio < 1.0L)))
        fail("sign disagrees with the figures", change);
}
