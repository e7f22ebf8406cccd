// Runs arbitrary bytes through the quote answer parser and through a plain model written from
// the answer layout, and aborts when they differ in the outcome or in a field. The fields 3 and
// 2 then go through formatPercentChange and the checks of the per-cent target.
//
// Input: the minimum length (first byte, mod 40), then the answer body.
#include "PercentChangeCheck.h"
#include "QuoteParser.h"

#include <QByteArray>
#include <QList>
#include <cstdio>
#include <cstdlib>

namespace {

void fail(const char* what) {
    std::fprintf(stderr, "parser and model differ: %s\n", what);
    std::abort();
}

QList<QByteArray> nonEmptyPieces(const QByteArray& text, char separator) {
    QList<QByteArray> pieces = text.split(separator);
    pieces.removeIf([](const QByteArray& piece) { return piece.isEmpty(); });
    return pieces;
}

bool modelDate(const QByteArray& field) {
    if (field.size() < 10)
        return false;
    for (int i = 0; i < 10; ++i) {
        const bool dash = i == 4 || i == 7;
        const char c = field[i];
        if (dash ? c != '-' : (c < '0' || c > '9'))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const int minimumLength = data[0] % 40;
    const QByteArray body(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));

    QuoteFields fields;
    fields.slot[7] = "left over"; // must not survive the parse
    const QuoteOutcome outcome = parseQuoteAnswer(body, minimumLength, fields);

    const QList<QByteArray> pieces = nonEmptyPieces(body, '"');
    if (pieces.size() < 2 || pieces[1].size() < minimumLength) {
        if (outcome != QuoteOutcome::TooShort)
            fail("too short");
        if (fields.n != 0 || !fields.slot[0].isEmpty() || !fields.slot[7].isEmpty())
            fail("fields after too short");
        return 0;
    }
    const QList<QByteArray> all = nonEmptyPieces(pieces[1], ',');
    const qsizetype kept = std::min<qsizetype>(all.size(), QuoteFields::kSlotCount);
    if (fields.n != kept)
        fail("field count");
    for (int i = 0; i < QuoteFields::kSlotCount; ++i)
        if (fields.slot[size_t(i)] != (i < kept ? all[i] : QByteArray()))
            fail("field text");
    const bool dated =
        all.size() <= QuoteFields::kSlotCount && all.size() >= 2 && modelDate(all[all.size() - 2]);
    if (outcome != (dated ? QuoteOutcome::Fields : QuoteOutcome::NoCurrentDate))
        fail("date check");

    checkPercentChange(fields.at(3), fields.at(2));
    return 0;
}
