#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>
#include <random>

// The stocks the simulator knows and their moving prices. Prices move in fen (0.01) and are
// written with three decimals for Shanghai keys (2.170) and two for Shenzhen keys (10.38).
class StockTable {
public:
    explicit StockTable(quint32 seed);

    // Pins key's answer: name and the two figures exactly as given, on every request.
    void pin(const QByteArray& key, const QString& name, const QByteArray& previousClose,
             const QByteArray& current);

    // The fields of key's next answer, before date and time: name (GBK), open, previous close,
    // current, high, low, bid, ask, volume, amount, five bid and five ask levels (30 fields).
    // Each call moves the price of a built-in stock by a few ticks. Empty for an unknown key.
    std::optional<QList<QByteArray>> nextFields(const QByteArray& key);

    // "sh600000 浦发银行" lines of the built-in table, for --list.
    QStringList describe() const;

private:
    struct Stock {
        QString name;
        qint64 previousClose = 0; // in fen (0.01)
        qint64 open = 0;
        qint64 current = 0;
        qint64 high = 0;
        qint64 low = 0;
        qint64 volume = 0;
        double amount = 0;
        QByteArray pinnedPrevious; // set for --quote stocks
        QByteArray pinnedCurrent;
    };

    QList<QByteArray> pinnedFields(const Stock& stock) const;
    QList<QByteArray> movingFields(const QByteArray& key, Stock& stock);

    std::mt19937 random_;
    QHash<QByteArray, Stock> stocks_;
    QList<QByteArray> order_;
};
