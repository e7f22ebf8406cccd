#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// A stock whose answers the quote simulator pins, so that every row and every text message the
// device receives can be told apart from the others.
struct PinnedStock {
    const char* code;
    int exchange; // 0 沪市, 1 深市
    const char* key;
    const char* name;
    const char* previous;
    const char* current;
    const char* change; // what the pinned figures give

    QString quoteOption() const; // KEY=NAME,PREVIOUS,CURRENT for --quote
    // The row's six cells as "Add" leaves them and as a refresh leaves them.
    QStringList addedRow(int id) const;
    QStringList refreshedRow(int id) const;
    // The rotation's text message of the row in either state.
    QByteArray addedText() const;
    QByteArray refreshedText() const;
};

// 包钢股份, 浦发银行 and 平安银行, with distinct figures: a fall, a rise and no change.
extern const PinnedStock kStocks[3];

// The quote simulator's options that pin all three.
QStringList pinnedQuoteOptions();
