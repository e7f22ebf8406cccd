// The firmware on the emulated board with the test at the program's end of the line: what the
// line may carry besides well-formed frames, the largest payload the program may send, escaped
// column bytes, a reset in the middle of a frame, and the small panel.

#include "BoardOnLineTest.h"
#include "WaitUntil.h"

#include <algorithm>
#include <random>

namespace {

using Bytes = std::vector<uint8_t>;
// The firmware answers each frame it takes with this one byte, the ASCII ACK.
const Bytes kAnswer{0x06};

// Joins byte sequences into one write; a is taken by value, so the left operand is left unchanged.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// What a band message puts on the panel: the message without its first two bytes.
Bytes columns(const Bytes& message) {
    return Bytes(message.begin() + 2, message.end());
}

Bytes ascii(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// The payloads of the packages after the first few (the boot packages).
std::vector<Bytes> payloadsAfter(const std::vector<LinePackage>& packages, size_t first) {
    std::vector<Bytes> payloads;
    // With first 1 this skips the power-up boot package; the reset test passes 2 to skip the
    // reset's boot package too.
    for (size_t i = first; i < packages.size(); ++i)
        payloads.push_back(packages[i].payload);
    return payloads;
}

TEST_F(BoardOnLineTest, BandsBackToBackShowPixelForPixelWithTheirEscapedColumns) {
    ASSERT_NO_FATAL_FAILURE(startBoard());
    // Every mark among the columns, so the frames carry escapes all along.
    const Bytes upper = bandMessage(0, [](int x) { return Bytes{0xDB, 0xDC, 0xDE, 0x5A}[x % 4]; });
    const Bytes lower = bandMessage(1, [](int x) { return x % 3 == 0 ? 0xDE : 0x81 + x; });
    // Both frames go out before either answer comes back.
    write(lineFrame(upper) + lineFrame(lower)); // as "COM" sends the name: without waiting

    ASSERT_TRUE(waitForPackagesFromBoard(3));
    EXPECT_EQ(payloadsAfter(fromBoard(), 1), (std::vector<Bytes>{kAnswer, kAnswer}));
    const PanelReader shown = panel();
    EXPECT_EQ(hex(shown.band(0)), hex(columns(upper)));
    EXPECT_EQ(hex(shown.band(1)), hex(columns(lower)));
    expectNoWatchdog();
}

TEST_F(BoardOnLineTest, NoiseBetweenFramesOpensNothingAndIsNotAnswered) {
    ASSERT_NO_FATAL_FAILURE(startBoard());
    // A fixed seed keeps the noise the same on each run.
    std::mt19937 random(7);
    Bytes noise;
    for (int i = 0; i < 40; ++i) {
        const auto byte = static_cast<uint8_t>(random());
        noise.push_back(byte == 0xDB ? 0x00 : byte); // no head: noise must not open a frame
    }
    const Bytes upper = bandMessage(0, [](int x) { return x * 3; });
    const Bytes text = ascii("13#Prev: 7.350#Open: 7.420#PCT : 0.95 %#");
    // A stray tail, an escaped head (which opens nothing), an escaped tail, random bytes.
    write(Bytes{0xDE, 0xDC, 0xDB, 0x55, 0xDE, 0xDC, 0xDE} + noise + lineFrame(upper) + noise +
          Bytes{0xDE, 0xDE} + lineFrame(text) + noise);

    // Three packages: the boot package and one answer for each of the two frames.
    ASSERT_TRUE(waitForPackagesFromBoard(3));
    // Long enough for the trailing noise to have gone through.
    ASSERT_TRUE(waitUntil([&] {
        return board->inspect([](EmulatedBoard& b) { return !b.lineLog().empty(); }) &&
               board->inspect([](EmulatedBoard& b) {
                   // Counts the bytes written to the board: with 40 noise bytes this must reach 7
                   // + 120 + 2 = 129 plus both frames, the last byte written.
                   size_t toBoard = 0;
                   for (const LineByte& byte : b.lineLog())
                       toBoard += byte.direction == LineByte::Direction::ToBoard;
                   return toBoard;
               }) >= 7 + 3 * noise.size() + 2 + lineFrame(upper).size() + lineFrame(text).size();
    }));
    // Still only two answers once everything has passed, so nothing in the noise was taken as a
    // frame.
    EXPECT_EQ(payloadsAfter(fromBoard(), 1), (std::vector<Bytes>{kAnswer, kAnswer}));
    const PanelReader shown = panel();
    EXPECT_EQ(hex(shown.band(0)), hex(columns(upper)));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(shown.figure(i), PanelReader::expectedFigure(text, layoutFor(rows), i)) << i;
    expectNoWatchdog();
}

TEST_F(BoardOnLineTest, ThePayloadSizeTheProgramAllowsIsDroppedWholeAnsweredAndTheLineGoesOn) {
    ASSERT_NO_FATAL_FAILURE(startBoard());
    // Drawn first so the panel can show later that the large payload left band 0 unchanged.
    const Bytes before = bandMessage(0, [](int x) { return 0x80 >> (x % 8); });
    write(lineFrame(before));
    // The boot package and the answer to this first band.
    ASSERT_TRUE(waitForPackagesFromBoard(2));

    // 4096 bytes, the most a payload holds: it begins as an upper band would, marks included.
    std::mt19937 random(11);
    Bytes large{0x00, 0x00};
    while (large.size() < 4096)
        large.push_back(static_cast<uint8_t>(random()));
    const Bytes after = bandMessage(1, [](int x) { return 0xDB - x; });
    write(lineFrame(large) + lineFrame(after));

    // Three answers, one each for the first band, the large payload and the band after it, with 15
    // seconds for them to arrive.
    ASSERT_TRUE(waitForPackagesFromBoard(4, std::chrono::seconds(15)));
    EXPECT_EQ(payloadsAfter(fromBoard(), 1), (std::vector<Bytes>{kAnswer, kAnswer, kAnswer}));
    const PanelReader shown = panel();
    EXPECT_EQ(hex(shown.band(0)), hex(columns(before))) << "nothing of the large payload drawn";
    EXPECT_EQ(hex(shown.band(1)), hex(columns(after)));
    expectNoWatchdog();
}

TEST_F(BoardOnLineTest, AFrameCutOffByAResetIsLostTheBoardAnnouncesItselfAndShowsTheNextFrame) {
    ASSERT_NO_FATAL_FAILURE(startBoard());
    const Bytes cut = lineFrame(bandMessage(0, [](int x) { return x; }));
    const size_t half = cut.size() / 2;
    write(Bytes(cut.begin(), cut.begin() + static_cast<long>(half)));
    // Waits until the board has taken at least half of the frame's bytes, so the reset lands
    // inside the frame.
    ASSERT_TRUE(waitUntil([&] {
        return board->inspect([](EmulatedBoard& b) {
            return std::count_if(b.lineLog().begin(), b.lineLog().end(), [](const LineByte& x) {
                return x.direction == LineByte::Direction::ToBoard;
            });
        }) >= static_cast<long>(half);
    }));
    board->pressReset();
    // Two packages: the power-up boot package and the one after the button.
    ASSERT_TRUE(waitForPackagesFromBoard(2));
    const std::vector<LinePackage> boots = fromBoard();
    // A boot package is five bytes: the mark, three version bytes and the reset flags, as the
    // version test reads them.
    ASSERT_EQ(boots[1].payload.size(), 5u);
    EXPECT_EQ(boots[1].payload[0], BootRecord::kMark);
    EXPECT_EQ(boots[1].payload[4], BootRecord::kExternal) << "the reset pin, nothing else";

    // The rest of the cut frame arrives as noise, then a whole frame.
    const Bytes next = bandMessage(0, [](int x) { return 0xFF - x; });
    write(Bytes(cut.begin() + static_cast<long>(half), cut.end()) + lineFrame(next));
    ASSERT_TRUE(waitForPackagesFromBoard(3));
    ASSERT_TRUE(
        waitUntil([&] { return panel().band(0) == columns(next); }, std::chrono::seconds(2)))
        << hex(panel().band(0));
    // Only one answer follows the reset: the tail half of the cut frame is not answered, the next
    // frame is.
    EXPECT_EQ(payloadsAfter(fromBoard(), 2), std::vector<Bytes>{kAnswer});
    board->inspect([](EmulatedBoard& b) {
        EXPECT_EQ(b.resets(), 2) << "the port's opening and the button";
        EXPECT_EQ(b.pinResets(), 2);
        return 0;
    });
    expectNoWatchdog();
}

TEST_F(BoardOnLineTest, TheStartPictureNamesTheVersionTheBootPackageCarries) {
    ASSERT_NO_FATAL_FAILURE(startBoard());
    const Bytes boot = fromBoard().at(0).payload;
    ASSERT_EQ(boot.size(), 5u);
    // The boot package's bytes 1 to 3 in decimal, joined by dots: bytes 1, 4 and 0 give "1.4.0".
    const std::string version =
        std::to_string(boot[1]) + "." + std::to_string(boot[2]) + "." + std::to_string(boot[3]);
    const PanelReader shown = panel();
    // rfind from position 0 can only match at the start, so this checks that the first start line
    // begins with Tickerlum.
    EXPECT_EQ(shown.startLine(0).rfind("Tickerlum", 0), 0u) << shown.picture();
    EXPECT_NE(shown.startLine(1).find(version), std::string::npos)
        << shown.startLine(1) << " / " << version;
}

TEST_F(BoardOnLineTest, TheSmallPanelShowsTheNameAndAllThreeFigures) {
    ASSERT_NO_FATAL_FAILURE(startBoard(32));
    const Bytes text = ascii("13#Prev: 10.25#Open: 10.38#PCT : 1.26 %#");
    const Bytes upper = bandMessage(0, [](int x) { return x % 2 == 0 ? 0xAA : 0x55; });
    const Bytes lower = bandMessage(1, [](int x) { return x; });
    // Each message waits for its answer before the next is sent, one package more each time: 2, 3,
    // then 4 with the boot package.
    write(lineFrame(text));
    ASSERT_TRUE(waitForPackagesFromBoard(2));
    write(lineFrame(upper));
    ASSERT_TRUE(waitForPackagesFromBoard(3));
    write(lineFrame(lower));
    ASSERT_TRUE(waitForPackagesFromBoard(4));

    // On this panel the first figure shows 10.25 without its Prev: label, while the other two keep
    // theirs.
    const PanelReader shown = panel();
    EXPECT_EQ(hex(shown.band(0)), hex(columns(upper)));
    EXPECT_EQ(hex(shown.band(1)), hex(columns(lower)));
    EXPECT_EQ(shown.figure(0), "10.25") << "the labelled figure beside the name, as its value";
    EXPECT_EQ(shown.figure(1), "Open: 10.38");
    EXPECT_EQ(shown.figure(2), "PCT : 1.26 %");
    // The same figures must come from the layout's own reading of the text message.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(shown.figure(i), PanelReader::expectedFigure(text, layoutFor(32), i)) << i;
    expectNoWatchdog();
}

} // namespace
