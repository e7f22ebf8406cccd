// The whole system on the emulated board: the real build/tickerlum under Xvfb, the quote
// simulator, and the firmware's own ELF answering on the board's pseudo-terminal. Two stocks,
// "COM", then "Auto" for two rotation ticks. The panel must show what the program sent, the
// program must have heard only the firmware, and each band must have waited for the firmware's
// answer to the message before it.

#include "BoardMessages.h"
#include "BoardSession.h"
#include "ExpectedDisplay.h"
#include "LinePackages.h"
#include "PanelReader.h"
#include "Polling.h"
#include "ProgramUnderTest.h"
#include "QuoteSimProcess.h"
#include "XvfbSession.h"

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>
#include <optional>

namespace {

using Bytes = std::vector<uint8_t>;
using Direction = LineByte::Direction;

constexpr const char* kBaotou = "sh600010=包钢股份,2.180,2.170"; // -0.45 %
constexpr const char* kPingAn = "sz000001=平安银行,10.25,10.38"; // 1.26 %
// A board's bootloader waits about a second after the reset that opening the port gives it;
// "COM" sends the name at once meanwhile, which the firmware misses.
constexpr std::chrono::milliseconds kBootloaderTime{1000};

Bytes bytesOf(const QByteArray& text) {
    return Bytes(text.begin(), text.end());
}

Bytes bytesOf(const char* text) {
    return bytesOf(QByteArray(text));
}

std::string kinds(const std::vector<LinePackage>& packages) {
    std::string names;
    for (const LinePackage& p : packages) {
        const bool band = p.payload.size() == 86 && p.payload[0] == 0x00;
        names += std::string(names.empty() ? "" : " ") +
                 (band ? (p.payload[1] == 0 ? "top" : "bottom")
                       : (p.payload.size() > 3 && p.payload[0] == '1' ? "text" : "other"));
    }
    return names;
}

// The hex lines the program logged for the packages it received ("answer 06").
QStringList loggedAnswers(const QByteArray& output) {
    QStringList answers;
    const QByteArray mark = "tickerlum.display: answer ";
    for (const QByteArray& line : output.split('\n')) {
        const qsizetype at = line.indexOf(mark);
        if (at >= 0)
            answers << QString::fromLatin1(line.mid(at + mark.size()).trimmed());
    }
    return answers;
}

class BoardEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        QString error;
        ASSERT_TRUE(xServer.start(&error)) << error.toStdString();
        ASSERT_TRUE(quotes.start({QStringLiteral("--quote"), QString::fromUtf8(kBaotou),
                                  QStringLiteral("--quote"), QString::fromUtf8(kPingAn)}))
            << quotes.errorString().toStdString();
        BoardSession::Options options;
        options.board.firmware = firmwarePath(64);
        options.resetOnOpen = true;
        options.bootloaderTime = kBootloaderTime;
        board = std::make_unique<BoardSession>(options);
        ASSERT_TRUE(board->start()) << board->error();
        program.setEnvironmentVariable(QStringLiteral("QT_LOGGING_RULES"),
                                       QStringLiteral("tickerlum.display.debug=true"));
        ASSERT_TRUE(
            program.start(quotes.baseUrl(), QString::fromStdString(board->devicePath()), &error))
            << error.toStdString();
    }

    void TearDown() override {
        program.stop();
        if (board)
            board->stop();
        if (HasFailure())
            std::cerr << "--- tickerlum output:\n" << program.output().toStdString();
    }

    void addStock(const QString& code, int exchange) {
        const int before = quotes.requestCount();
        program.addStock(code, exchange);
        ASSERT_TRUE(quotes.waitForRequests(before + 1, std::chrono::seconds(10)))
            << "no request for " << code.toStdString();
    }

    std::vector<LinePackage> packages(Direction direction, bool includeLost) {
        return board->inspect(
            [&](EmulatedBoard& b) { return packagesOnLine(b.lineLog(), direction, includeLost); });
    }

    // The firmware's first package after cycle, as the program got it.
    std::optional<LinePackage> answerAfter(uint64_t cycle) {
        for (const LinePackage& p : packages(Direction::FromBoard, false))
            if (p.head.uartCycle > cycle)
                return p;
        return std::nullopt;
    }

    // The message the program sent was answered: the firmware drew it.
    bool answered(const LinePackage& message) {
        return answerAfter(message.tail.uartCycle).has_value();
    }

    QTemporaryDir folder;
    XvfbSession xServer;
    QuoteSimProcess quotes;
    std::unique_ptr<BoardSession> board;
    ProgramUnderTest program{xServer, folder.path()};
};

// The panel shows the band messages the program sent, pixel for pixel, they are the program's
// rendering of the name, and the figure lines read as the firmware shows that text message.
void expectShown(const PanelFrame& frame, const std::vector<LinePackage>& sent, size_t text,
                 const QString& name, const char* textMessage) {
    SCOPED_TRACE(name.toStdString());
    const PanelReader panel(frame, layoutFor(64));
    const NameBands bands = expectedBands(name);
    EXPECT_EQ(hex(sent[text].payload), hex(bytesOf(textMessage)));
    EXPECT_EQ(hex(sent[text + 1].payload), hex(bytesOf(bands.top)));
    EXPECT_EQ(hex(sent[text + 2].payload), hex(bytesOf(bands.bottom)));
    EXPECT_EQ(hex(panel.band(0)),
              hex(Bytes(sent[text + 1].payload.begin() + 2, sent[text + 1].payload.end())))
        << panel.picture();
    EXPECT_EQ(hex(panel.band(1)),
              hex(Bytes(sent[text + 2].payload.begin() + 2, sent[text + 2].payload.end())));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(panel.figure(i),
                  PanelReader::expectedFigure(sent[text].payload, layoutFor(64), i))
            << "figure " << i;
}

TEST_F(BoardEndToEndTest, TwoStocksRotateOnTheFirmwareAndEachBandWaitsForItsAnswer) {
    ASSERT_NO_FATAL_FAILURE(addStock(QStringLiteral("600010"), 0));
    ASSERT_NO_FATAL_FAILURE(addStock(QStringLiteral("000001"), 1));

    // "COM": the port opens, the board resets into its bootloader and misses the name sent at
    // once; its boot package then releases the name again, which it draws.
    program.click(ProgramUnderTest::kComLabel);
    ASSERT_TRUE(pollUntil(
        [&] {
            const std::vector<LinePackage> sent = packages(Direction::ToBoard, true);
            return sent.size() >= 4 && answered(sent[3]);
        },
        std::chrono::seconds(15)))
        << kinds(packages(Direction::ToBoard, true));

    // "Auto": the first tick at once, the second five seconds later.
    program.click(ProgramUnderTest::kAutoLabel);
    std::optional<PanelFrame> afterFirstTick;
    ASSERT_TRUE(pollUntil(
        [&] {
            const std::vector<LinePackage> sent = packages(Direction::ToBoard, true);
            if (!afterFirstTick && sent.size() >= 7 && answered(sent[6]) && sent.size() == 7)
                afterFirstTick = board->inspect([](EmulatedBoard& b) { return b.panel(); });
            return sent.size() >= 10 && answered(sent[9]);
        },
        std::chrono::seconds(20)))
        << kinds(packages(Direction::ToBoard, true));
    const PanelFrame afterSecondTick = board->inspect([](EmulatedBoard& b) { return b.panel(); });

    const std::vector<LinePackage> sent = packages(Direction::ToBoard, true);
    ASSERT_EQ(kinds(sent), "top bottom top bottom text top bottom text top bottom");
    // The name at once, lost in the bootloader; again after the boot package.
    const NameBands greeting = expectedBands(QStringLiteral("Tickerlum"));
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(hex(sent[i].payload), hex(bytesOf(i % 2 == 0 ? greeting.top : greeting.bottom)));
    EXPECT_TRUE(sent[0].head.lost && sent[1].tail.lost) << "arrived during the bootloader";
    EXPECT_FALSE(sent[2].head.lost || sent[3].tail.lost);

    // The panel after each tick: the first shows the row as "Add" wrote it, the second the
    // next row as the first tick refreshed it.
    ASSERT_TRUE(afterFirstTick.has_value()) << "the first tick's panel was not caught";
    expectShown(*afterFirstTick, sent, 4, QStringLiteral("包钢股份"),
                "13#Prev: 2.180#Open: 2.170#PCT : -0.45%#");
    expectShown(afterSecondTick, sent, 7, QStringLiteral("平安银行"),
                "13#Prev: 10.25#Open: 10.38#PCT : 1.26 %#");

    // Every band after the first message of its sequence left the program only after the
    // firmware's answer to the message before it had reached the program (to within the
    // board's 1 ms step; the program steps every 80 ms).
    const std::vector<LinePackage> heard = packages(Direction::FromBoard, false);
    for (const size_t band : {size_t{3}, size_t{5}, size_t{6}, size_t{8}, size_t{9}}) {
        const std::optional<LinePackage> answer = answerAfter(sent[band - 1].tail.uartCycle);
        ASSERT_TRUE(answer) << band;
        EXPECT_EQ(hex(answer->payload), "06") << band;
        EXPECT_GT(sent[band].head.hostCycle, answer->tail.hostCycle) << band;
    }
    // The name's second sending was released by the boot package of the port's reset.
    ASSERT_GE(heard.size(), 1u);
    EXPECT_EQ(heard[0].payload.at(0), BootRecord::kMark);
    EXPECT_GT(sent[2].head.hostCycle, heard[0].tail.hostCycle);

    // Every package the program logged came from the firmware, in order, and nothing else.
    QStringList fromFirmware;
    for (const LinePackage& p : heard)
        fromFirmware << QString::fromStdString(hex(p.payload));
    ASSERT_TRUE(pollUntil([&] { return loggedAnswers(program.output()) == fromFirmware; },
                          std::chrono::seconds(2)))
        << loggedAnswers(program.output()).join(u'|').toStdString() << " / "
        << fromFirmware.join(u'|').toStdString();

    // Two boots, power-up and the port's reset, and the watchdog never fired.
    board->inspect([](EmulatedBoard& b) {
        EXPECT_EQ(b.watchdogResets(), 0);
        EXPECT_EQ(b.pinResets(), 1);
        EXPECT_EQ(b.state(), Atmega328Core::State::Running);
        EXPECT_EQ(b.boots().size(), 2u);
        if (b.boots().size() == 2) {
            EXPECT_EQ(b.boots()[0].resetFlags, BootRecord::kPowerOn);
            EXPECT_EQ(b.boots()[1].resetFlags, BootRecord::kExternal);
        }
        return 0;
    });
}

} // namespace
