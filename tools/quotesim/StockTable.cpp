/*
 * Keeps a table of simulated stocks and turns each request for a key into the comma-separated
 * fields of a quote answer. The constructor loads the built-in list, drawing each stock's opening
 * price and starting volume from the seeded generator, so one seed gives the same table. Each
 * nextFields call on an unpinned key moves its price one random step and adds traded volume, so
 * answers depend on the order of requests. Keys set through pin return their given figures
 * unchanged. Prices are held as whole fen and formatted per exchange only on output.
 */
#include "StockTable.h"

#include <QStringEncoder>
#include <algorithm>
#include <cmath>

namespace {

// One built-in entry: the key as sent in requests, the display name in UTF-16, and a previous
// close in yuan that the constructor rounds to fen.
struct BuiltIn {
    const char* key;
    const char16_t* name;
    double previousClose;
};

// Real stocks of both exchanges; the prices are only plausible.
constexpr BuiltIn kBuiltIns[] = {
    {"sh600000", u"浦发银行", 7.12},   {"sh600010", u"包钢股份", 2.18},
    {"sh600016", u"民生银行", 3.86},   {"sh600028", u"中国石化", 6.21},
    {"sh600030", u"中信证券", 27.45},  {"sh600036", u"招商银行", 35.62},
    {"sh600048", u"保利发展", 9.87},   {"sh600050", u"中国联通", 5.02},
    {"sh600104", u"上汽集团", 14.36},  {"sh600276", u"恒瑞医药", 45.18},
    {"sh600309", u"万华化学", 78.90},  {"sh600519", u"贵州茅台", 1688.00},
    {"sh600585", u"海螺水泥", 23.47},  {"sh600887", u"伊利股份", 27.93},
    {"sh600900", u"长江电力", 28.64},  {"sh601012", u"隆基绿能", 18.35},
    {"sh601088", u"中国神华", 39.80},  {"sh601166", u"兴业银行", 18.02},
    {"sh601288", u"农业银行", 4.93},   {"sh601318", u"中国平安", 48.76},
    {"sh601328", u"交通银行", 6.85},   {"sh601398", u"工商银行", 6.12},
    {"sh601628", u"中国人寿", 36.44},  {"sh601857", u"中国石油", 8.51},
    {"sh601939", u"建设银行", 7.64},   {"sh601988", u"中国银行", 4.87},
    {"sz000001", u"平安银行", 10.25},  {"sz000002", u"万科Ａ", 7.53},
    {"sz000063", u"中兴通讯", 28.66},  {"sz000333", u"美的集团", 66.30},
    {"sz000568", u"泸州老窖", 152.40}, {"sz000651", u"格力电器", 39.12},
    {"sz000725", u"京东方Ａ", 4.21},   {"sz000858", u"五粮液", 131.50},
    {"sz002415", u"海康威视", 29.85},  {"sz002594", u"比亚迪", 265.70},
    {"sz300059", u"东方财富", 14.92},  {"sz300750", u"宁德时代", 198.60},
};

bool isShanghai(const QByteArray& key) {
    return !key.startsWith("sz");
}

int decimals(const QByteArray& key) {
    return isShanghai(key) ? 3 : 2;
}

// Prices move in whole fen on both exchanges; only the way they are written differs.
constexpr qint64 kTicksPerUnit = 100;

// Formats a fen count as yuan, for example 217 fen as "2.170" for an sh key and 1038 fen as
// "10.38" for an sz key.
QByteArray price(const QByteArray& key, qint64 ticks) {
    return QByteArray::number(double(ticks) / double(kTicksPerUnit), 'f', decimals(key));
}

// Encodes the display name as GBK bytes, the encoding the answers are sent in.
QByteArray gbk(const QString& text) {
    QStringEncoder encoder("GBK");
    return encoder.encode(text);
}

} // namespace

StockTable::StockTable(quint32 seed) : random_(seed) {
    for (const BuiltIn& b : kBuiltIns) {
        const QByteArray key(b.key);
        Stock stock;
        stock.name = QString::fromUtf16(b.name);
        stock.previousClose = std::llround(b.previousClose * double(kTicksPerUnit));
        // The day opened within one per cent of the previous close.
        const qint64 spread = std::max<qint64>(1, stock.previousClose / 100);
        stock.open =
            stock.previousClose + std::uniform_int_distribution<qint64>(-spread, spread)(random_);
        stock.current = stock.high = stock.low = stock.open;
        stock.volume = std::uniform_int_distribution<qint64>(100000, 5000000)(random_);
        // The starting amount values the whole opening volume at the open, in yuan.
        stock.amount = double(stock.volume) * double(stock.open) / double(kTicksPerUnit);
        stocks_.insert(key, stock);
        order_ << key;
    }
}

// Replaces any existing entry, built-in or pinned, with one holding only a name and the two
// strings; its numeric fields stay zero because pinnedFields never reads them. A key already in
// order_ keeps its place, so describe shows it once.
void StockTable::pin(const QByteArray& key, const QString& name, const QByteArray& previousClose,
                     const QByteArray& current) {
    Stock stock;
    stock.name = name;
    stock.pinnedPrevious = previousClose;
    stock.pinnedCurrent = current;
    if (!stocks_.contains(key))
        order_ << key;
    stocks_.insert(key, stock);
}

// A non-empty pinnedCurrent selects the fixed answer; otherwise movingFields advances the stored
// stock in place.
std::optional<QList<QByteArray>> StockTable::nextFields(const QByteArray& key) {
    const auto found = stocks_.find(key);
    if (found == stocks_.end())
        return std::nullopt;
    if (!found->pinnedCurrent.isEmpty())
        return pinnedFields(*found);
    return movingFields(key, *found);
}

QList<QByteArray> StockTable::pinnedFields(const Stock& stock) const {
    // Open, high, low and the book levels repeat the figures as given.
    const QByteArray& previous = stock.pinnedPrevious;
    const QByteArray& current = stock.pinnedCurrent;
    // Volume and amount are fixed strings, and each of the ten book levels offers 100 at the
    // current figure, giving 10 plus 20 fields.
    QList<QByteArray> fields{gbk(stock.name), previous, previous, current,   current,
                             current,         current,  current,  "1000000", "1000000.000"};
    for (int side = 0; side < 2; ++side)
        for (int level = 0; level < 5; ++level)
            fields << "100" << current;
    return fields;
}

QList<QByteArray> StockTable::movingFields(const QByteArray& key, Stock& stock) {
    // Up to about 0.2 % each way, within the exchanges' 10 % daily limit.
    const qint64 limit = stock.previousClose / 10;
    const qint64 reach = std::max<qint64>(1, stock.previousClose / 500);
    const qint64 step = std::uniform_int_distribution<qint64>(-reach, reach)(random_);
    stock.current =
        std::clamp(stock.current + step, std::max<qint64>(1, stock.previousClose - limit),
                   stock.previousClose + limit);
    // High and low only widen; open never changes after construction.
    stock.high = std::max(stock.high, stock.current);
    stock.low = std::min(stock.low, stock.current);
    const qint64 traded = std::uniform_int_distribution<qint64>(100, 50000)(random_);
    stock.volume += traded;
    stock.amount += double(traded) * double(stock.current) / double(kTicksPerUnit);

    // Bid and ask sit one fen either side of current, and bid is never below one fen.
    const qint64 bid = std::max<qint64>(1, stock.current - 1);
    const qint64 ask = stock.current + 1;
    QList<QByteArray> fields{gbk(stock.name),
                             price(key, stock.open),
                             price(key, stock.previousClose),
                             price(key, stock.current),
                             price(key, stock.high),
                             price(key, stock.low),
                             price(key, bid),
                             price(key, ask),
                             QByteArray::number(stock.volume),
                             QByteArray::number(stock.amount, 'f', 3)};
    // Each level pairs a quantity, a random multiple of 100 from 100 to 90000, with a price one
    // fen further from current. Bid prices stop at one fen, so a low-priced stock can repeat a
    // price. All five bid levels come before the five ask levels.
    for (int level = 0; level < 5; ++level)
        fields << QByteArray::number(std::uniform_int_distribution<int>(1, 900)(random_) * 100)
               << price(key, std::max<qint64>(1, bid - level));
    for (int level = 0; level < 5; ++level)
        fields << QByteArray::number(std::uniform_int_distribution<int>(1, 900)(random_) * 100)
               << price(key, ask + level);
    return fields;
}

// Keys follow order_: built-ins first, then newly pinned keys in the order they were pinned.
QStringList StockTable::describe() const {
    QStringList lines;
    for (const QByteArray& key : order_)
        lines << QString::fromLatin1(key) + QLatin1Char(' ') + stocks_.value(key).name;
    return lines;
}
