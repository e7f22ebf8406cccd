#pragma once

#include <QByteArrayView>

// Calls formatPercentChange and aborts unless it throws FigureError or returns k / 100 written
// as the program writes it (-?digits, at most two decimals, no trailing zero, no "-0") with k's
// sign matching the order of the two figures.
void checkPercentChange(QByteArrayView current, QByteArrayView previous);
