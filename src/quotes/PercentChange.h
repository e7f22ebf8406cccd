#pragma once

#include <QByteArrayView>
#include <QString>
#include <stdexcept>

// A figure that cannot be read or divided. what() is UTF-8, for the error box.
class FigureError : public std::runtime_error {
public:
    enum class Kind {
        NotANumber,       // "'abc' is not a valid floating point value"
        DivisionByZero,   // "Floating point division by zero"
        InvalidOperation, // "Invalid floating point operation" (0 / 0)
        Overflow          // "Floating point overflow" (change beyond the 32-bit range)
    };

    FigureError(Kind kind, const std::string& what);
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

// The change from previous to current in per cent, truncated toward zero to hundredths, as text
// without the per-cent sign: "2.170", "2.180" -> "-0.45"; "12.50", "12.50" -> "0";
// "2.100", "2.000" -> "5". Computed exactly from the figures as written, however many digits
// they have. Both are GBK decimal numbers with a full stop as separator, whatever the locale:
// optional blanks around an optional sign, digits with at most one full stop, an optional
// exponent. A figure too large for extended precision is no number, one below its smallest
// value is zero, as they have always been read. Throws FigureError.
QString formatPercentChange(QByteArrayView current, QByteArrayView previous);
