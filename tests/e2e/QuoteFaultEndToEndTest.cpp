// The real program rotating at its designed 5 s period through a quote service that is slow,
// failing or silent, seen from the device and from the screen.

#include "EndToEndTest.h"
#include "Polling.h"

#include <QJsonObject>

namespace {

using Package = DevSimProcess::Package;
using namespace std::chrono_literals;

// The text message of each row as "Add" wrote it and after a refresh.
const QByteArray kAdded[] = {"13#Prev: 2.180#Open: 2.170#PCT : -0.45%#",
                             "13#Prev: 10.25#Open: 10.38#PCT : 1.26%#",
                             "13#Prev: 7.350#Open: 7.420#PCT : 0.95%#"};
const QByteArray kRefreshed[] = {"13#Prev: 2.180#Open: 2.170#PCT : -0.45 %#",
                                 "13#Prev: 10.25#Open: 10.38#PCT : 1.26 %#",
                                 "13#Prev: 7.350#Open: 7.420#PCT : 0.95 %#"};

class QuoteFaultEndToEndTest : public EndToEndTest {
protected:
    // Rows 0 包钢股份, 1 平安银行, 2 浦发银行; "COM", then "Auto". The faults count the three
    // requests of "Add" too.
    void startRotation(const QStringList& faults) {
        QStringList quoteArgs = {QStringLiteral("--quote"), QString::fromUtf8(kBaotou),
                                 QStringLiteral("--quote"), QString::fromUtf8(kPingAn),
                                 QStringLiteral("--quote"), QString::fromUtf8(kPudong)};
        for (const QString& fault : faults)
            quoteArgs << QStringLiteral("--fault") << fault;
        ASSERT_NO_FATAL_FAILURE(startAll(quoteArgs, {}));
        ASSERT_NO_FATAL_FAILURE(addStock(QStringLiteral("600010"), 0));
        ASSERT_NO_FATAL_FAILURE(addStock(QStringLiteral("000001"), 1));
        ASSERT_NO_FATAL_FAILURE(addStock(QStringLiteral("600000"), 0));
        program.click(ProgramUnderTest::kComLabel);
        ASSERT_TRUE(device.waitForPackages(2, 10s));
        program.click(ProgramUnderTest::kAutoLabel);
    }

    QList<QByteArray> texts() const {
        QList<QByteArray> texts;
        for (const Package& package : device.packages())
            if (package.kind == u"text")
                texts << package.bytes;
        return texts;
    }
    bool waitForTexts(qsizetype count, std::chrono::milliseconds timeout) const {
        return pollUntil([&] { return texts().size() >= count; }, timeout);
    }
    // The requests and the ticks' texts so far, for failure messages.
    std::string seen() const {
        QStringList lines{QStringLiteral("requests:")};
        for (const QJsonObject& request : quotes.requestLog())
            lines.last() += u' ' + request.value(QStringLiteral("key")).toString();
        lines << QStringLiteral("texts:");
        for (const QByteArray& text : texts())
            lines << QString::fromUtf8(text);
        return lines.join(u'\n').toStdString();
    }
    int requestsFor(const QString& key) const {
        int count = 0;
        for (const QJsonObject& request : quotes.requestLog())
            count += request.value(QStringLiteral("key")).toString() == key;
        return count;
    }
    // Every tick showed the next row in turn, with that row's figures as added or refreshed, and
    // each tick's three messages came whole and in order.
    void expectRowsInTurn() const {
        const QList<QByteArray> shown = texts();
        for (qsizetype i = 0; i < shown.size(); ++i)
            EXPECT_TRUE(shown[i] == kAdded[i % 3] || shown[i] == kRefreshed[i % 3])
                << "tick " << i << ": " << shown[i].toStdString();
        const QList<Package> packages = device.packages();
        qsizetype first = 0;
        while (first < packages.size() && packages[first].kind != u"text")
            ++first;
        const QString order[] = {QStringLiteral("text"), QStringLiteral("top"),
                                 QStringLiteral("bottom")};
        // The last tick's sequence may still be under way.
        for (qsizetype i = first; i + 3 <= packages.size(); i += 3)
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(packages[i + k].kind, order[k]) << "package " << i + k;
    }
};

TEST_F(QuoteFaultEndToEndTest, TicksGoOnDuringARefreshSlowerThanThePeriod) {
    // The refresh of row 2 by the first tick of the timer takes 12 s: two more ticks come due.
    ASSERT_NO_FATAL_FAILURE(startRotation({QStringLiteral("delay:12000@sh600000#1~1")}));
    ASSERT_TRUE(waitForTexts(6, 40s)) << seen();
    const QList<QByteArray> shown = texts();
    // Tick 2 showed row 2 while its refresh still waited; tick 5 showed what that refresh
    // brought. Row 0 was refreshed inside the wait and shown by tick 3.
    EXPECT_EQ(shown[2], kAdded[2]);
    EXPECT_EQ(shown[3], kRefreshed[0]);
    EXPECT_EQ(shown[5], kRefreshed[2]);
    expectRowsInTurn();
    EXPECT_TRUE(program.otherWindows().isEmpty());
}

TEST_F(QuoteFaultEndToEndTest, AFailingServiceLeavesOneBoxOpenAndTheRotationGoesOn) {
    // From the first refresh of a timer's tick on, six refreshes fail (30 s); then the service
    // is back. Nobody answers the box.
    ASSERT_NO_FATAL_FAILURE(startRotation({QStringLiteral("status:500#6~4")}));
    const qulonglong box = waitForOtherWindow(15s);
    ASSERT_NE(box, 0u) << "no error box";
    EXPECT_EQ(program.windowTitle(box), QStringLiteral("Tickerlum"));

    // The rotation goes on under the box until the service is back and every row has been
    // refreshed and shown again.
    ASSERT_TRUE(pollUntil(
        [&] {
            const QList<QByteArray> shown = texts();
            return shown.size() >= 12 && shown.mid(shown.size() - 3).contains(kRefreshed[0]) &&
                   shown.mid(shown.size() - 3).contains(kRefreshed[2]);
        },
        75s))
        << seen();
    EXPECT_EQ(program.otherWindows(), QList<qulonglong>({box}));
    EXPECT_GE(requestsFor(QStringLiteral("sh600010")), 3);
    expectRowsInTurn();

    program.pressKey(box, QStringLiteral("Return"));
    ASSERT_TRUE(waitUntilGone(box));
    const qsizetype before = texts().size();
    ASSERT_TRUE(waitForTexts(before + 1, 10s));
    EXPECT_TRUE(program.otherWindows().isEmpty());
}

TEST_F(QuoteFaultEndToEndTest, ARefreshWithoutAnswerEndsAfterFifteenSecondsAndTheOthersGoOn) {
    // The refresh of row 2 by the first tick of the timer never gets an answer.
    ASSERT_NO_FATAL_FAILURE(startRotation({QStringLiteral("delay:600000@sh600000#1~1")}));
    const qulonglong box = waitForOtherWindow(40s);
    ASSERT_NE(box, 0u) << "the hung refresh never ended\n" << seen();
    // Ticks 0 to 3 (0 s to 15 s) came before its end, 15 s after it started with tick 1. The
    // other rows were refreshed meanwhile; the hung one was not asked for again.
    EXPECT_GE(texts().size(), 4);
    EXPECT_GE(requestsFor(QStringLiteral("sh600010")), 2);
    EXPECT_GE(requestsFor(QStringLiteral("sz000001")), 2);
    program.pressKey(box, QStringLiteral("Return"));
    ASSERT_TRUE(waitUntilGone(box));

    // Row 2 is refreshed again on a later turn.
    ASSERT_TRUE(pollUntil([&] { return texts().contains(kRefreshed[2]); }, 30s)) << seen();
    expectRowsInTurn();
}

} // namespace
