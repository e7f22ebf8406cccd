#pragma once

#include <QByteArray>
#include <QString>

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
