#pragma once

#include <QByteArrayView>

// Calls formatPercentChange and aborts unless it does what an exact model of the change says:
// for figures of up to 30 significant digits and exponents up to 60 it computes
// k = trunc(10000 (current - previous) / previous) in 128-bit integers and expects k / 100
// written as the program writes it, or the same kind of error. For any figures, the result must
// be well formed (-?digits, at most two decimals, no trailing zero, no "-0") with k's sign
// matching the order of the two figures, or a FigureError.
void checkPercentChange(QByteArrayView current, QByteArrayView previous);
