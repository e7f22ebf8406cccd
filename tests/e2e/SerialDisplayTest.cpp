// "COM", the display message sequence and "Auto" seen from the device: the packages that reach
// the display over the pseudo-terminal, in order and byte for byte.

#include "EndToEndTest.h"
#include "ExpectedDisplay.h"
#include "Polling.h"

#include <QJsonObject>
#include <algorithm>

namespace {

using Package = DevSimProcess::Package;

const QColor kRed(255, 0, 0);
const QColor kSkyBlue(166, 202, 240);

// "top bottom text ..." for failure messages.
std::string kinds(const QList<Package>& packages) {
    QStringList names;
    for (const Package& package : packages)
        names << package.kind;
    return names.join(u' ').toStdString();
}

// Index of the first text message; the number of packages when there is none.
qsizetype firstText(const QList<Package>& packages) {
    return std::find_if(packages.begin(), packages.end(),
                        [](const Package& p) { return p.kind == u"text"; }) -
           packages.begin();
}

int countKind(const QList<Package>& packages, const QString& kind) {
    return int(std::count_if(packages.begin(), packages.end(),
                             [&](const Package& p) { return p.kind == kind; }));
}

// The packages of one display sequence: the text message, then both bands of the name.
void expectSequence(const QList<Package>& packages, qsizetype first, const QByteArray& text,
                    const QString& name) {
    SCOPED_TRACE(name.toStdString());
    ASSERT_GE(packages.size(), first + 3) << kinds(packages);
    const NameBands bands = expectedBands(name);
    EXPECT_EQ(packages[first].bytes, text);
    EXPECT_EQ(packages[first + 1].bytes, bands.top);
    EXPECT_EQ(packages[first + 2].bytes, bands.bottom);
}

} // namespace

TEST_F(EndToEndTest, ComShowsTheNameAtOnceAndEachFurtherMessageWaitsForTheDevicesAnswer) {
    ASSERT_NO_FATAL_FAILURE(startAll({QStringLiteral("--quote"), QString::fromUtf8(kBaotou)},
                                     {QStringLiteral("--ack-delay"), QStringLiteral("300")}));
    ASSERT_NO_FATAL_FAILURE(addStock(QStringLiteral("600010"), 0));
    ASSERT_EQ(program.pixel(ProgramUnderTest::kComLabelPixel), kSkyBlue);

    program.click(ProgramUnderTest::kComLabel);
    EXPECT_TRUE(pollUntil([&] { return program.pixel(ProgramUnderTest::kComLabelPixel) == kRed; },
                          std::chrono::seconds(10)))
        << "the COM label did not turn red";

    // Both bands of the name box's "Tickerlum" at once. No text message is composed yet, so the
    // sequence's text step sends nothing; the answers, 300 ms late, then release the bands
    // again, one each.
    ASSERT_TRUE(device.waitForPackages(4, std::chrono::seconds(10))) << kinds(device.packages());
    const NameBands greeting = expectedBands(QStringLiteral("Tickerlum"));
    QList<Package> packages = device.packages();
    ASSERT_EQ(kinds(packages.mid(0, 4)), "top bottom top bottom");
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(packages[i].bytes, i % 2 == 0 ? greeting.top : greeting.bottom) << i;
    EXPECT_GE(packages[2].seconds - packages[0].seconds, 0.3);
    EXPECT_GE(packages[3].seconds - packages[1].seconds, 0.3);

    // Two rotation ticks. The second one starts long after every answer of the earlier
    // sequences has come, so its pacing shows the answer rule alone.
    program.click(ProgramUnderTest::kAutoLabel);
    ASSERT_TRUE(device.waitForPackages(10, std::chrono::seconds(15))) << kinds(device.packages());
    packages = device.packages();
    ASSERT_EQ(kinds(packages.mid(4, 6)), "text top bottom text top bottom");
    expectSequence(packages, 4, "13#Prev: 2.180#Open: 2.170#PCT : -0.45%#",
                   QStringLiteral("包钢股份"));
    // The first tick refreshed the row: now with a space before the per-cent sign.
    expectSequence(packages, 7, "13#Prev: 2.180#Open: 2.170#PCT : -0.45 %#",
                   QStringLiteral("包钢股份"));
    EXPECT_GE(packages[8].seconds - packages[7].seconds, 0.3);
    EXPECT_GE(packages[9].seconds - packages[8].seconds, 0.3);
}

TEST_F(EndToEndTest, WithoutAnswersOnlyTheFirstMessageOfEachSequenceArrives) {
    ASSERT_NO_FATAL_FAILURE(startAll({QStringLiteral("--quote"), QString::fromUtf8(kBaotou)},
                                     {QStringLiteral("--no-ack")}));
    ASSERT_NO_FATAL_FAILURE(addStock(QStringLiteral("600010"), 0));
    program.click(ProgramUnderTest::kComLabel);
    ASSERT_TRUE(device.waitForPackages(2, std::chrono::seconds(10)));
    program.click(ProgramUnderTest::kAutoLabel);

    // "COM" writes both bands without waiting; its sequence then has no text to send and
    // waits. Each rotation tick gets its text message out and then waits in vain.
    ASSERT_TRUE(device.waitForPackages(4, std::chrono::seconds(15))) << kinds(device.packages());
    const QList<Package> packages = device.packages();
    ASSERT_EQ(kinds(packages), "top bottom text text");
    EXPECT_EQ(packages[2].bytes, "13#Prev: 2.180#Open: 2.170#PCT : -0.45%#");
    EXPECT_EQ(packages[3].bytes, "13#Prev: 2.180#Open: 2.170#PCT : -0.45 %#");
}

TEST_F(EndToEndTest, RotationShowsTheRowsInTurnWithTheFiguresServedAndRefreshesTheNextOne) {
    ASSERT_NO_FATAL_FAILURE(startAll({QStringLiteral("--quote"), QString::fromUtf8(kBaotou),
                                      QStringLiteral("--quote"), QString::fromUtf8(kPingAn),
                                      QStringLiteral("--quote"), QString::fromUtf8(kPudong)},
                                     {}));
    ASSERT_NO_FATAL_FAILURE(addStock(QStringLiteral("600010"), 0));
    ASSERT_NO_FATAL_FAILURE(addStock(QStringLiteral("000001"), 1));
    ASSERT_NO_FATAL_FAILURE(addStock(QStringLiteral("600000"), 0));
    program.click(ProgramUnderTest::kComLabel);
    ASSERT_TRUE(device.waitForPackages(2, std::chrono::seconds(10)));
    program.click(ProgramUnderTest::kAutoLabel);

    // Four ticks, 5 s apart: "Auto" runs the first at once.
    ASSERT_TRUE(pollUntil(
        [&] {
            const QList<Package> packages = device.packages();
            return countKind(packages, QStringLiteral("text")) >= 4 &&
                   packages.size() >= firstText(packages) + 12 && quotes.requestCount() >= 7;
        },
        std::chrono::seconds(30)))
        << kinds(device.packages()) << ", requests " << quotes.requestCount();

    const QList<Package> packages = device.packages();
    const qsizetype first = firstText(packages);
    // "COM": the greeting's bands, then, only when the device's answers to them reach the
    // program after the sequence's first (empty) step, the bands once more, unless "Auto"
    // restarts the sequence first.
    const NameBands greeting = expectedBands(QStringLiteral("Tickerlum"));
    ASSERT_TRUE(first >= 2 && first <= 4) << kinds(packages);
    for (qsizetype i = 0; i < first; ++i)
        EXPECT_EQ(packages[i].bytes, i % 2 == 0 ? greeting.top : greeting.bottom) << i;

    // Show order 0, 1, 2, 0: the first tick shows row 0 as "Add" wrote it, every later one a
    // row that the tick before refreshed (" %").
    ASSERT_EQ(kinds(packages.mid(first, 12)),
              "text top bottom text top bottom text top bottom text top bottom");
    expectSequence(packages, first, "13#Prev: 2.180#Open: 2.170#PCT : -0.45%#",
                   QStringLiteral("包钢股份"));
    expectSequence(packages, first + 3, "13#Prev: 10.25#Open: 10.38#PCT : 1.26 %#",
                   QStringLiteral("平安银行"));
    expectSequence(packages, first + 6, "13#Prev: 7.350#Open: 7.420#PCT : 0.95 %#",
                   QStringLiteral("浦发银行"));
    expectSequence(packages, first + 9, "13#Prev: 2.180#Open: 2.170#PCT : -0.45 %#",
                   QStringLiteral("包钢股份"));

    // Refresh order 1, 2, 0, 1, after the three requests of "Add".
    const QList<QJsonObject> requests = quotes.requestLog();
    QStringList keys;
    for (const QJsonObject& request : requests)
        keys << request.value(QStringLiteral("key")).toString();
    EXPECT_EQ(keys.mid(0, 7).join(u' '),
              QStringLiteral("sh600010 sz000001 sh600000 sz000001 sh600000 sh600010 sz000001"));
}

TEST_F(EndToEndTest, ADoubleClickedRowGoesOutWithTheNextComInTheShortForm) {
    ASSERT_NO_FATAL_FAILURE(startAll({QStringLiteral("--quote"), QString::fromUtf8(kBaotou)}, {}));
    ASSERT_NO_FATAL_FAILURE(addStock(QStringLiteral("600010"), 0));
    program.doubleClick(ProgramUnderTest::kFirstRow);
    program.click(ProgramUnderTest::kComLabel);

    // The row's name at once, then its sequence with the unlabelled figures.
    ASSERT_TRUE(device.waitForPackages(5, std::chrono::seconds(10))) << kinds(device.packages());
    const QList<Package> packages = device.packages();
    ASSERT_EQ(kinds(packages), "top bottom text top bottom");
    const NameBands bands = expectedBands(QStringLiteral("包钢股份"));
    EXPECT_EQ(packages[0].bytes, bands.top);
    EXPECT_EQ(packages[1].bytes, bands.bottom);
    expectSequence(packages, 2, "13#2.180#2.170#-0.45%#", QStringLiteral("包钢股份"));
}

TEST_F(EndToEndTest, ComOnAMissingPortAsksForSettingsStaysBlueAndSendsNothing) {
    ASSERT_NO_FATAL_FAILURE(startAll({}, {}, folder.filePath(QStringLiteral("no-such-port"))));
    program.click(ProgramUnderTest::kComLabel);

    // First the open error, then the settings dialog; both modal, both closed as a user would.
    const qulonglong errorBox = waitForOtherWindow();
    ASSERT_NE(errorBox, 0u) << "no message box after the failed open";
    EXPECT_EQ(program.windowTitle(errorBox), QStringLiteral("Tickerlum"));
    program.pressKey(errorBox, QStringLiteral("Return"));
    ASSERT_TRUE(waitUntilGone(errorBox));
    const qulonglong dialog = waitForOtherWindow();
    ASSERT_NE(dialog, 0u) << "no settings dialog after the message box";
    program.pressKey(dialog, QStringLiteral("Escape"));
    ASSERT_TRUE(waitUntilGone(dialog));

    // "Auto" still finds the port closed and warns: the "COM" command has ended by then.
    program.click(ProgramUnderTest::kAutoLabel);
    const qulonglong warning = waitForOtherWindow();
    ASSERT_NE(warning, 0u) << "no warning from Auto with the port closed";
    EXPECT_EQ(program.pixel(ProgramUnderTest::kComLabelPixel), kSkyBlue);
    program.pressKey(warning, QStringLiteral("Return"));
    ASSERT_TRUE(waitUntilGone(warning));
    EXPECT_EQ(kinds(device.packages()), "");
}
