// Runs arbitrary pairs of texts through formatPercentChange, which must give what an exact
// model of the change gives wherever the model can tell, and otherwise may only return a
// well-formed change that agrees with the figures' order, or throw FigureError.
//
// Input: the current price, a zero byte, the previous close (no zero byte: previous close empty).
#include "PercentChangeCheck.h"

#include <QByteArrayView>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView input(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype zero = input.indexOf('\0');
    if (zero < 0)
        checkPercentChange(input, {});
    else
        checkPercentChange(input.first(zero), input.sliced(zero + 1));
    return 0;
}
