/*
 * Reads a quote answer in two passes. forEachPiece cuts the body at '"' to find the second
 * non-empty piece, then cuts that piece at ',' into the QuoteFields slots. beginsWithDate then
 * tests the next-to-last field.
 */
#include "QuoteParser.h"

namespace {

// Calls take(piece) for every non-empty piece of text between separators, until take says stop.
template <typename Take> void forEachPiece(QByteArrayView text, char separator, Take take) {
    // start may reach text.size(), so text ending in a separator still ends the loop. Empty pieces
    // are skipped: "a,,b," gives only a and b.
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = text.indexOf(separator, start);
        if (end < 0)
            end = text.size();
        if (end > start && !take(text.sliced(start, end - start)))
            return;
        start = end + 1;
    }
}

QByteArrayView secondPiece(QByteArrayView body) {
    QByteArrayView found;
    int index = 0;
    forEachPiece(body, '"', [&](QByteArrayView piece) {
        if (index++ == 1) {
            found = piece;
            return false;
        }
        return true;
    });
    // index stays below 2 when the body has fewer than two non-empty pieces, as with no '"' at
    // all.
    return index >= 2 ? found : QByteArrayView();
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

bool beginsWithDate(QByteArrayView text) {
    static constexpr char kDatePattern[] = "dddd-dd-dd";
    // The pattern is ten characters long, so shorter text cannot hold a date.
    if (text.size() < qsizetype(sizeof kDatePattern - 1))
        return false;
    for (size_t i = 0; i + 1 < sizeof kDatePattern; ++i) {
        const bool ok =
            kDatePattern[i] == 'd' ? isDigit(text[qsizetype(i)]) : text[qsizetype(i)] == '-';
        if (!ok)
            return false;
    }
    return true;
}

QuoteOutcome parseQuoteAnswer(QByteArrayView body, int minimumLength, QuoteFields& fields) {
    fields.clear();
    const QByteArrayView quoted = secondPiece(body);
    if (quoted.isEmpty() || quoted.size() < minimumLength)
        return QuoteOutcome::TooShort;

    qsizetype count = 0;
    forEachPiece(quoted, ',', [&](QByteArrayView piece) {
        if (count < QuoteFields::kSlotCount)
            fields.slot[size_t(count)] = piece.toByteArray();
        // Pieces past the last slot are still counted, so the check below can recognise an
        // overlong answer.
        ++count;
        return true;
    });
    if (count > QuoteFields::kSlotCount) {
        fields.n = QuoteFields::kSlotCount;
        return QuoteOutcome::NoCurrentDate;
    }
    fields.n = int(count);
    // With 33 fields, slot 31 must begin with the date.
    if (fields.n < 2 || !beginsWithDate(fields.slot[size_t(fields.n - 2)]))
        return QuoteOutcome::NoCurrentDate;
    return QuoteOutcome::Fields;
}
