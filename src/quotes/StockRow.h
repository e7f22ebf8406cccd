#pragma once

#include "QuoteFields.h"

#include <QByteArray>
#include <QString>
#include <functional>

// The columns of a stock row in the list: the caption holds the id, sub-item k lies in column
// k + 1.
enum class StockColumn : int { Id, Key, Name, CurrentPrice, PercentChange, PreviousClose };
inline constexpr int kStockColumnCount = 6;

// What follows the change in per cent: "Add" writes it straight after the number, a rotation
// refresh with a space.
inline const QString kAddedPercentSign = QStringLiteral("%");
inline const QString kRefreshedPercentSign = QStringLiteral(" %");

// Writes the figures of a quote into a stock row through setCell, in this order: the name, the
// current price, the change in per cent followed by percentSign, the previous close. When the
// change cannot be worked out (FigureError), the name and the price are written already and the
// rest is not.
using SetStockCell = std::function<void(StockColumn column, const QString& text)>;
void writeQuoteFigures(const QuoteFields& fields, const QString& percentSign,
                       const SetStockCell& setCell);

// The stock key for a code typed by the user: "sz" for exchange item 1 (深市), "sh" for any other
// item, then the code as it stands, all as GBK.
QByteArray stockKey(int exchangeItem, const QString& code);

// The text message of a row, in GBK, from the row's previous close (sub-item 4), current price
// (sub-item 2) and change in per cent with its sign (sub-item 3).
// Rotation form: 13#Prev: 2.180#Open: 2.170#PCT : -0.45%#
QByteArray rotationTextMessage(const QString& previousClose, const QString& currentPrice,
                               const QString& percentChange);
// Short form, after a double click: 13#2.180#2.170#-0.45%#
QByteArray shortTextMessage(const QString& previousClose, const QString& currentPrice,
                            const QString& percentChange);
