// Faults of the quote service while a stock is added and while the rotation refreshes one, each
// against the real window with its HTTP client and tickerlum-quotesim. Every fault ends as the
// user is told (an error box, a status text, or nothing), the window's timers run on while a
// request waits, no row takes figures that do not belong together, and the rotation goes on.

#include "LabelButton.h"
#include "StockWindowFixture.h"
#include "TickCounter.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

namespace {

struct QuoteFault {
    const char* name;
    QStringList
        faults; // --fault KIND[:ARG] for the faulty stock; %1 stands for a slow answer's delay
    bool serviceDown = false;            // nothing listens: the connection is refused
    const char* box = nullptr;           // pattern of the error box's text; none when null
    const char* status = "正在获取数据"; // the status text when the quote is not taken
    bool taken = false;                  // the quote is good after all: a row is added or refreshed
    int minRequests = 1;                 // requests that one fetch makes
    int maxRequests = 1;
    bool slow = false;    // the answer comes after more than one tick of the rotation
    bool badName = false; // the name arrives with bytes that are not GBK
    // A refresh writes the name and the price before it works out the change; when that fails,
    // the row keeps its old change and previous close beside the price that came.
    const char* refreshedPrice = nullptr;
};

void PrintTo(const QuoteFault& fault, std::ostream* out) {
    *out << fault.name;
}

const QuoteFault kFaults[] = {
    {.name = "ConnectionRefused",
     .faults = {},
     .serviceDown = true,
     .box = R"(Connection refused \(http://127\.0\.0\.1:\d+/list=\w+\))",
     .minRequests = 0,
     .maxRequests = 0},
    {.name = "Status500",
     .faults = {"status:500"},
     .box = R"(HTTP/1\.1 500 Internal Server Error\.)"},
    // Not followed: the simulator would answer the moved address with a good quote.
    {.name = "Redirect", .faults = {"redirect"}, .box = R"(HTTP/1\.1 302 Found\.)"},
    {.name = "SlowerThanATick", .faults = {"delay:%1"}, .taken = true, .slow = true},
    {.name = "ClosedMidBody",
     .faults = {"truncate"},
     .box = R"(Connection closed \(http://127\.0\.0\.1:\d+/list=\w+\))"},
    // Qt may send a GET again once when the service closes without answering at all.
    {.name = "ClosedBeforeAnswer",
     .faults = {"drop"},
     .box = R"(Connection closed \(http://127\.0\.0\.1:\d+/list=\w+\))",
     .maxRequests = 2},
    {.name = "NoQuotes", .faults = {"no-quotes"}},
    {.name = "InvalidGbk", .faults = {"bad-gbk"}, .taken = true, .badName = true},
    {.name = "TenMegabytes",
     .faults = {"huge"},
     .box = R"(The answer from http://127\.0\.0\.1:\d+/list=\w+ is larger than 1048576 bytes\.)"},
    {.name = "FortyFields",
     .faults = {"many-fields:40"},
     .status = "获取数据错误，请检查网络并重试",
     .minRequests = 5,
     .maxRequests = 5},
    {.name = "ZeroPrevious",
     .faults = {"zero-previous"},
     .box = R"(Floating point division by zero\.)"},
    {.name = "PriceNotANumber",
     .faults = {"bad-current"},
     .box = R"('n/a' is not a valid floating point value\.)",
     .refreshedPrice = "n/a"},
};

std::string caseName(const ::testing::TestParamInfo<QuoteFault>& info) {
    return info.param.name;
}

// The simulator options that put the fault on one stock, after its first skip requests.
QStringList faultOptions(const QuoteFault& fault, const char* key, int slowMs, int skip) {
    QStringList options;
    for (QString kind : fault.faults) {
        kind.replace(QStringLiteral("%1"), QString::number(slowMs));
        options << QStringLiteral("--fault")
                << kind + u'@' + QString::fromUtf8(key) +
                       (skip > 0 ? QStringLiteral("~%1").arg(skip) : QString());
    }
    return options;
}

bool matches(const char* pattern, const QString& text) {
    return QRegularExpression(QRegularExpression::anchoredPattern(QString::fromUtf8(pattern)))
        .match(text)
        .hasMatch();
}

// The faulty stock's row, with the name as the window decoded it when the name bytes were bad:
// a substitute for what is not GBK in front, then the real name.
QStringList expectedRow(const QuoteFault& fault, const PinnedStock& stock, QStringList cells,
                        const QStringList& actual) {
    if (fault.badName && actual.size() == cells.size()) {
        const QString name = actual[2];
        EXPECT_TRUE(name.contains(QChar::ReplacementCharacter)) << name.toStdString();
        EXPECT_TRUE(name.endsWith(QString::fromUtf8(stock.name))) << name.toStdString();
        cells[2] = name;
    }
    return cells;
}

// The faulty stock's row and text message after a refresh that did not take.
QStringList untakenRow(const QuoteFault& fault, const PinnedStock& stock, int id) {
    QStringList cells = stock.addedRow(id);
    if (fault.refreshedPrice)
        cells[3] = QString::fromUtf8(fault.refreshedPrice);
    return cells;
}

QByteArray untakenText(const QuoteFault& fault, const PinnedStock& stock) {
    QByteArray text = stock.addedText();
    if (fault.refreshedPrice)
        text.replace(QByteArray("#Open: ") + stock.current + '#',
                     QByteArray("#Open: ") + fault.refreshedPrice + '#');
    return text;
}

class FaultFixture : public StockWindowFixture, public ::testing::WithParamInterface<QuoteFault> {
protected:
    void expectBoxes(const QuoteFault& fault) {
        if (!fault.box) {
            EXPECT_TRUE(boxes.empty()) << boxes.front().text.toStdString();
            return;
        }
        ASSERT_FALSE(boxes.empty());
        for (const Box& box : boxes) {
            EXPECT_TRUE(matches(fault.box, box.text)) << box.text.toStdString();
            EXPECT_EQ(box.icon, MessageIcon::Stop);
        }
    }
};

using AddFaultTest = FaultFixture;
using RotationFaultTest = FaultFixture;

// "Add" of 浦发银行 meets the fault; 包钢股份 was added before and is added again after it.
TEST_P(AddFaultTest, EndsAsToldAndLeavesTheListWhole) {
    const QuoteFault& fault = GetParam();
    const PinnedStock& good = kStocks[0];
    const PinnedStock& faulty = kStocks[1];
    constexpr int kTick = 5000; // the rotation's period
    constexpr int kSlowerThanATick = 6500;
    startWindow(faultOptions(fault, faulty.key, kSlowerThanATick, 0));
    addStock(good);
    ASSERT_EQ(rowCount(), 1);
    if (fault.serviceDown)
        sim.stop();
    const int before = sim.requestCount();

    const TickCounter receivePolls(form->Timer1);
    QElapsedTimer clock;
    clock.start();
    addStock(faulty);
    const qint64 waited = clock.elapsed();

    expectBoxes(fault);
    EXPECT_EQ(row(0), good.addedRow(0));
    if (fault.taken) {
        ASSERT_EQ(rowCount(), 2);
        EXPECT_EQ(row(1), expectedRow(fault, faulty, faulty.addedRow(1), row(1)));
        EXPECT_EQ(form->statusText(), "获取数据成功，请查看");
        EXPECT_EQ(nextRowId, 2);
    } else {
        EXPECT_EQ(rowCount(), 1);
        EXPECT_EQ(form->statusText(), QString::fromUtf8(fault.status));
        EXPECT_EQ(nextRowId, 1);
    }
    const int requests = requestsFor(QString::fromUtf8(faulty.key), before);
    EXPECT_GE(requests, fault.minRequests);
    EXPECT_LE(requests, fault.maxRequests);
    EXPECT_EQ(form->Label1->pos(), QPoint(102, 24)); // released after its operation
    if (fault.slow) {
        // The window ran on during the wait: the receive poll kept ticking (10 per second).
        EXPECT_GT(waited, kTick);
        EXPECT_GE(receivePolls.count(), 10);
    }

    // The program goes on.
    if (!fault.serviceDown) {
        boxes.clear();
        addStock(good);
        ASSERT_EQ(rowCount(), fault.taken ? 3 : 2);
        EXPECT_EQ(row(rowCount() - 1), good.addedRow(nextRowId - 1));
        EXPECT_TRUE(boxes.empty());
    }
}

// The rotation over the three stocks meets the fault whenever it refreshes 浦发银行 (the stock
// was added before the fault begins). "Auto" runs the first tick at once: it shows 包钢股份 and
// refreshes 浦发银行. The timer then shows 浦发银行, 平安银行, 包钢股份, 浦发银行.
TEST_P(RotationFaultTest, GoesOnAndLeavesEveryRowWhole) {
    const QuoteFault& fault = GetParam();
    const PinnedStock& faulty = kStocks[1];
    // A shorter period than the designed 5 s keeps the test short; the slow answer is slower
    // than two of its ticks.
    constexpr int kPeriod = 1000;
    constexpr int kSlowerThanATick = 2500;
    startWindow(faultOptions(fault, faulty.key, kSlowerThanATick, 1));
    for (const PinnedStock& stock : kStocks)
        addStock(stock);
    ASSERT_EQ(rowCount(), 3);
    plugInDevice();
    form->Button1Click(form->Button1);
    ASSERT_TRUE(form->ZvCommDevice1.fGetActive());
    if (fault.serviceDown)
        sim.stop();
    const int before = sim.requestCount();
    boxes.clear();

    form->Timer3->setInterval(kPeriod);
    const TickCounter ticks(form->Timer3);
    click(form->Label7);

    // The first tick's refresh is over.
    expectBoxes(fault);
    const QString refreshed = QStringLiteral("获取数据成功");
    if (fault.taken || ticks.count() == 0) {
        EXPECT_EQ(form->statusText(), fault.taken ? refreshed : QString::fromUtf8(fault.status));
    } else {
        // A tick came due while the faulty answer was on its way (a slow build reads ten
        // megabytes for longer than the shortened period): it ran inside the wait, and the
        // status bar may show its own refresh of the next row.
        const QString status = form->statusText();
        EXPECT_TRUE(status == refreshed || status == QString::fromUtf8(fault.status))
            << status.toStdString();
    }
    EXPECT_EQ(row(1), fault.taken ? expectedRow(fault, faulty, faulty.refreshedRow(1), row(1))
                                  : untakenRow(fault, faulty, 1));
    const int requests = requestsFor(QString::fromUtf8(faulty.key), before);
    EXPECT_GE(requests, fault.minRequests);
    EXPECT_LE(requests, fault.maxRequests);
    if (fault.slow) {
        // Ticks came due during the wait; they ran inside it and their messages reached the
        // device before the answer came.
        EXPECT_GE(ticks.count(), 2);
        EXPECT_GE(deviceTexts().size(), 3u);
    }

    ASSERT_TRUE(QTest::qWaitFor([&] { return deviceTexts().size() >= 5; }, 20000))
        << deviceTexts().size() << " ticks reached the device";
    EXPECT_TRUE(form->Timer3->isActive());
    form->Timer3->stop();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return sequenceOver() && device->packages().size() >= 3 * deviceTexts().size(); },
        5000));

    // Every tick showed the next row in turn, with that row's own figures, old or new; the
    // faulty stock's figures never changed unless its quote was good.
    const std::vector<QByteArray> texts = deviceTexts();
    for (size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(i);
        const PinnedStock& shown = kStocks[i % 3];
        if (&shown == &faulty && !fault.taken) {
            EXPECT_EQ(texts[i], untakenText(fault, shown));
        } else {
            EXPECT_TRUE(texts[i] == shown.addedText() || texts[i] == shown.refreshedText())
                << texts[i].toStdString();
        }
    }
    // Each tick's three messages reached the device whole and in order.
    const auto& packages = device->packages();
    ASSERT_EQ(packages.size(), 3 * texts.size());
    for (size_t i = 0; i < packages.size(); ++i) {
        const PackageKind expected[] = {PackageKind::Text, PackageKind::Top, PackageKind::Bottom};
        EXPECT_EQ(packages[i].kind, expected[i % 3]) << i;
    }
    EXPECT_EQ(row(1), fault.taken ? expectedRow(fault, faulty, faulty.refreshedRow(1), row(1))
                                  : untakenRow(fault, faulty, 1));
    for (int i : {0, 2}) {
        const QStringList cells = row(i);
        EXPECT_TRUE(cells == kStocks[i].addedRow(i) || cells == kStocks[i].refreshedRow(i))
            << cells.join(u'|').toStdString();
    }
    // The other stocks were refreshed all along, unless nothing could be reached; behind a slow
    // answer too, by the ticks that came due during its wait.
    if (!fault.serviceDown) {
        EXPECT_GE(requestsFor(QString::fromUtf8(kStocks[0].key), before), 1);
        EXPECT_GE(requestsFor(QString::fromUtf8(kStocks[2].key), before), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, AddFaultTest, ::testing::ValuesIn(kFaults), caseName);
INSTANTIATE_TEST_SUITE_P(Faults, RotationFaultTest, ::testing::ValuesIn(kFaults), caseName);

} // namespace
