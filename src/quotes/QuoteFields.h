#pragma once

#include <QByteArray>
#include <array>

// The fields the program reads, by their place in the answer.
enum QuoteField : int {
    StockNameField = 0,
    PreviousCloseField = 2,
    CurrentPriceField = 3,
};

// The comma-separated fields of one quote answer, as 8-bit GBK text.
struct QuoteFields {
    static constexpr int kSlotCount = 35;

    std::array<QByteArray, kSlotCount> slot;
    int n = 0; // fields found, never more than kSlotCount

    // Field i, or empty text for a slot the answer did not fill and for any i outside the slots.
    const QByteArray& at(int i) const;
    void clear();
};
