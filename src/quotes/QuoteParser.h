#pragma once

#include "QuoteFields.h"
#include "QuoteOutcome.h"

#include <QByteArrayView>

// Reads one answer body of the quote service, as bytes:
// - the body is split at every '"' with empty pieces dropped; the second piece is the quoted text.
//   No second piece, or fewer than minimumLength bytes: TooShort, fields left cleared.
// - the quoted text is split at every ',' with empty pieces dropped into fields, n = their count.
// - date check: n >= 2 and field n-2 begins with YYYY-MM-DD -> Fields, else NoCurrentDate.
// More than QuoteFields::kSlotCount fields: the first kSlotCount are kept (n = kSlotCount) and the
// answer fails the date check - its true date lies beyond the slots, and a layout that long is
// not one whose figures the program knows where to find.
QuoteOutcome parseQuoteAnswer(QByteArrayView body, int minimumLength, QuoteFields& fields);

// True when text begins with four digits, '-', two digits, '-', two digits.
bool beginsWithDate(QByteArrayView text);
