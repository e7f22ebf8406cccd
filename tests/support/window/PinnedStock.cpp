/*
 * Holds three stocks with fixed quotes and builds from their figures the simulator option, the
 * table rows and the device texts that tests expect for each.
 */
#include "PinnedStock.h"

const PinnedStock kStocks[3] = {
    {"600010", 0, "sh600010", "包钢股份", "2.180", "2.170", "-0.45"},
    {"600000", 0, "sh600000", "浦发银行", "10.25", "10.38", "1.26"},
    {"000001", 1, "sz000001", "平安银行", "12.50", "12.50", "0"},
};

QString PinnedStock::quoteOption() const {
    // For the first stock this gives "sh600010=包钢股份,2.180,2.170".
    return QStringLiteral("%1=%2,%3,%4")
        .arg(QString::fromUtf8(key), QString::fromUtf8(name), QString::fromUtf8(previous),
             QString::fromUtf8(current));
}

QStringList PinnedStock::addedRow(int id) const {
    // Cells: id, key, name, current, change with "%" attached, previous.
    return {
        QString::number(id),        QString::fromUtf8(key),           QString::fromUtf8(name),
        QString::fromUtf8(current), QString::fromUtf8(change) + u'%', QString::fromUtf8(previous)};
}

QStringList PinnedStock::refreshedRow(int id) const {
    QStringList cells = addedRow(id);
    // A refresh differs only in the change cell, which gets a blank before the "%".
    cells[4] = QString::fromUtf8(change) + QStringLiteral(" %");
    return cells;
}

QByteArray PinnedStock::addedText() const {
    // For the first stock: "13#Prev: 2.180#Open: 2.170#PCT : -0.45%#".
    return QByteArray("13#Prev: ") + previous + "#Open: " + current + "#PCT : " + change + "%#";
}

QByteArray PinnedStock::refreshedText() const {
    return QByteArray("13#Prev: ") + previous + "#Open: " + current + "#PCT : " + change + " %#";
}

QStringList pinnedQuoteOptions() {
    QStringList options;
    // Two entries per stock, six in all.
    for (const PinnedStock& stock : kStocks)
        options << QStringLiteral("--quote") << stock.quoteOption();
    return options;
}
