/*
 * Turns quote fields into row cells, and row cells into GBK text messages for the display.
 * writeQuoteFigures reads the name, price and previous close by their field places, converting
 * from GBK. The two message builders differ only in whether each figure carries its label.
 */
#include "StockRow.h"

#include "DisplayProtocol.h"
#include "Gbk.h"
#include "PercentChange.h"

QByteArray stockKey(int exchangeItem, const QString& code) {
    // Any exchange item other than 1, negative ones included, gets "sh".
    return toGbk((exchangeItem == 1 ? QStringLiteral("sz") : QStringLiteral("sh")) + code);
}

QByteArray rotationTextMessage(const QString& previousClose, const QString& currentPrice,
                               const QString& percentChange) {
    return kTextMessagePrefix + (kPreviousCloseLabel + toGbk(previousClose) + "#") +
           (kCurrentPriceLabel + toGbk(currentPrice) + "#") +
           (kPercentChangeLabel + toGbk(percentChange) + "#");
}

QByteArray shortTextMessage(const QString& previousClose, const QString& currentPrice,
                            const QString& percentChange) {
    return kTextMessagePrefix + toGbk(previousClose) + "#" + toGbk(currentPrice) + "#" +
           toGbk(percentChange) + "#";
}

void writeQuoteFigures(const QuoteFields& fields, const QString& percentSign,
                       const SetStockCell& setCell) {
    setCell(StockColumn::Name, fromGbk(fields.at(StockNameField)));
    setCell(StockColumn::CurrentPrice, fromGbk(fields.at(CurrentPriceField)));
    // formatPercentChange takes the raw GBK bytes; if it throws FigureError, the last two cells
    // stay unwritten.
    setCell(StockColumn::PercentChange,
            formatPercentChange(fields.at(CurrentPriceField), fields.at(PreviousCloseField)) +
                percentSign);
    setCell(StockColumn::PreviousClose, fromGbk(fields.at(PreviousCloseField)));
}
