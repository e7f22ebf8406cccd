/*
 * Tests the simulated device core. Frames built by encodeDeviceFrame go into DeviceCore::feed,
 * which returns one ReceivedPackage for each frame it decodes. Each package carries its kind, its
 * bytes, whether it is answered and whether it changed the display. The core also keeps a display
 * state, whose pixels and text figures the tests read back. classifyPackage, parseTextMessage, the
 * answer settings, the terminal and picture views and recordLine are also checked on their own.
 */
#include "DeviceCore.h"

#include "DisplayMessages.h"
#include "DisplayViews.h"
#include "HexBytes.h"

#include <gtest/gtest.h>
#include <random>

namespace {

using ByteVector = std::vector<uint8_t>;

// The string is 40 bytes long, so ByteVector(kRotationText, kRotationText + 40) holds the whole
// message without its terminating zero.
const char* const kRotationText = "13#Prev: 10.25#Open: 10.38#PCT : 1.26 %#";

// Each payload's frame is appended in order, giving one byte stream as a line would carry it. An
// empty payload still adds its frame: the answer test shows that an empty payload encodes as DB
// DE.
ByteVector framesOf(const std::vector<ByteVector>& payloads) {
    ByteVector line;
    for (const auto& payload : payloads) {
        const ByteVector frame = encodeDeviceFrame(payload);
        line.insert(line.end(), frame.begin(), frame.end());
    }
    return line;
}

// A band whose columns hit all three mark bytes, so its frame carries escapes.
ByteVector bandWithMarks(uint8_t number) {
    // Byte 1 holds the band number (0 is classified Top and 1 Bottom), and the columns start at
    // byte 2. Column x gets 0xDB + x % 4, so columns 0 to 3 get DB, DC, DD and DE, and the pattern
    // repeats across all kDisplayColumns.
    ByteVector band(kBandMessageLength, 0x00);
    band[1] = number;
    for (int x = 0; x < kDisplayColumns; ++x) {
        band[2 + x] = static_cast<uint8_t>(0xDB + x % 4); // DB DC DD DE
    }
    return band;
}

// Keeps the packages' order, so a comparison also checks the order in which they were decoded.
std::vector<PackageKind> kindsOf(const std::vector<ReceivedPackage>& packages) {
    std::vector<PackageKind> kinds;
    for (const auto& p : packages) {
        kinds.push_back(p.kind);
    }
    return kinds;
}

} // namespace

// The three messages are the program's own rendering of a name, sent in a single feed call. Every
// package must be answered and must change the display. The default answer frame is DB 06 DE, and
// every pixel must equal the rendered name's pixel.
TEST(DeviceCore, ShowsTheProgramsThreeMessagesAndAnswersEach) {
    const DisplayMessages messages(QStringLiteral("包钢股份"), kRotationText);
    DeviceCore device;
    const auto packages = device.feed(framesOf({messages.text, messages.top, messages.bottom}));

    ASSERT_EQ(kindsOf(packages),
              (std::vector{PackageKind::Text, PackageKind::Top, PackageKind::Bottom}));
    EXPECT_EQ(packages[1].bytes, messages.top);
    for (const auto& p : packages) {
        EXPECT_TRUE(p.answer);
        EXPECT_TRUE(p.displayChanged);
    }
    EXPECT_EQ(device.answerFrame(), fromHex("DB 06 DE"));

    int lit = 0;
    for (int y = 0; y < DisplayState::kRows; ++y) {
        for (int x = 0; x < kDisplayColumns; ++x) {
            ASSERT_EQ(device.display().pixel(x, y), messages.dark(x, y)) << x << "," << y;
            lit += messages.dark(x, y);
        }
    }
    // An unlit display would also pass the pixel loop above, so this demands that a name was
    // actually drawn.
    EXPECT_GT(lit, 100);
    EXPECT_EQ(device.display().previousClose(), "10.25");
    EXPECT_EQ(device.display().price(), "10.38");
    EXPECT_EQ(device.display().percentChange(), "1.26 %");
}

// The stream has noise first, then text, two bands whose frames need escapes, an empty payload and
// a payload made of mark bytes. It is fed in random chunks of 1 to 9 bytes, and each of 50 rounds
// must decode the same five packages whatever the split.
TEST(DeviceCore, FramesSplitAnywhereDecodeAsWhole) {
    const std::vector<ByteVector> payloads = {ByteVector(kRotationText, kRotationText + 40),
                                              bandWithMarks(0),
                                              bandWithMarks(1),
                                              {},
                                              fromHex("DC DB DE 00")};
    // The noise contains DE before any frame has started, and it must yield no package.
    ByteVector line = fromHex("41 DE 00"); // noise before the first frame
    const ByteVector frames = framesOf(payloads);
    line.insert(line.end(), frames.begin(), frames.end());

    // The fixed seed makes the chunk sizes, and so any failing round, the same on every run.
    std::mt19937 random(7);
    for (int round = 0; round < 50; ++round) {
        DeviceCore device;
        std::vector<ReceivedPackage> packages;
        size_t at = 0;
        while (at < line.size()) {
            // The draw gives 1 to 9 bytes, capped at what is left: with 3 bytes left and a draw of
            // 8, the chunk is 3.
            const size_t chunk = std::min<size_t>(line.size() - at, 1 + random() % 9);
            // One chunk may finish no frame, one frame or several frames, so packages are gathered
            // across calls in arrival order.
            for (auto& p : device.feed(std::span(line).subspan(at, chunk))) {
                packages.push_back(std::move(p));
            }
            at += chunk;
        }
        ASSERT_EQ(packages.size(), payloads.size());
        for (size_t i = 0; i < payloads.size(); ++i) {
            ASSERT_EQ(packages[i].bytes, payloads[i]) << "package " << i << ", round " << round;
        }
        ASSERT_EQ(kindsOf(packages),
                  (std::vector{PackageKind::Text, PackageKind::Top, PackageKind::Bottom,
                               PackageKind::Empty, PackageKind::Other}));
        // Both bands carry the same column bytes, so rows 0 to 7 and rows 8 to 15 show the same
        // bits. Pixel (x, y) is bit y % 8 of column x's byte, with bit 0 at the top. The Empty and
        // Other packages that follow leave the display as it was.
        const ByteVector band = bandWithMarks(0);
        for (int y = 0; y < DisplayState::kRows; ++y) {
            for (int x = 0; x < kDisplayColumns; ++x) {
                ASSERT_EQ(device.display().pixel(x, y), ((band[2 + x] >> (y % 8)) & 1) != 0);
            }
        }
    }
}

// A text message must start with the bytes 31 33 23; "31 32 23" and "31 33" are Other. A band must
// have exactly kBandMessageLength bytes and the band number 0 or 1. Band number 2, or a band one
// byte short or one byte long, is Other, and no bytes at all is Empty.
TEST(DeviceCore, ClassifiesPackages) {
    struct Case {
        ByteVector bytes;
        PackageKind kind;
    };
    ByteVector band = bandWithMarks(0);
    ByteVector otherBand = bandWithMarks(2);
    // Exactly one byte shorter and one byte longer than a valid band, to check the length test on
    // both sides.
    ByteVector shortBand(band.begin(), band.end() - 1);
    ByteVector longBand = band;
    longBand.push_back(0);
    for (const Case& c :
         {Case{fromHex("31 33 23"), PackageKind::Text},
          Case{fromHex("31 33 23 32 23"), PackageKind::Text},
          Case{fromHex("31 32 23"), PackageKind::Other}, Case{fromHex("31 33"), PackageKind::Other},
          Case{band, PackageKind::Top}, Case{bandWithMarks(1), PackageKind::Bottom},
          Case{otherBand, PackageKind::Other}, Case{shortBand, PackageKind::Other},
          Case{longBand, PackageKind::Other}, Case{{}, PackageKind::Empty}}) {
        EXPECT_EQ(classifyPackage(c.bytes), c.kind) << toHex(c.bytes);
    }
}

// Fields after "13#" are split at '#'. The labels "Prev: ", "Open: " and "PCT : " are dropped when
// present, a missing field stays empty, and a final field without a closing '#' is still read
// ("13#1#2#3" gives "3").
TEST(DeviceCore, ReadsBothTextForms) {
    struct Case {
        const char* text;
        const char* previous;
        const char* price;
        const char* percent;
    };
    for (const Case& c :
         {Case{"13#Prev: 2.180#Open: 2.170#PCT : -0.45%#", "2.180", "2.170", "-0.45%"},
          Case{"13#2.180#2.170#-0.45%#", "2.180", "2.170", "-0.45%"},
          Case{"13#Prev: 10.25#Open: 10.38#PCT : 1.26 %#", "10.25", "10.38", "1.26 %"},
          Case{"13#1#2#3", "1", "2", "3"}, Case{"13#1#", "1", "", ""}, Case{"13#", "", "", ""}}) {
        SCOPED_TRACE(c.text);
        const std::string_view text(c.text);
        // parseTextMessage takes a span of unsigned bytes, so the characters are viewed as uint8_t
        // without copying.
        const TextFigures figures =
            parseTextMessage(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
        EXPECT_EQ(figures.previousClose, c.previous);
        EXPECT_EQ(figures.price, c.price);
        EXPECT_EQ(figures.percentChange, c.percent);
    }
    // Figures are GBK bytes; the views decode them.
    EXPECT_EQ(figureText("\xcd\xa3\xc5\xc6"), QStringLiteral("停牌"));
}

// With setAnswerEvery(2), only the 2nd and 4th of five packages are answered, and
// setAnswerEvery(0) answers none. setAnswerPayload changes the frame: payload 4F DB becomes DB 4F
// DC DB DE, so an inner DB gets DC put before it, and an empty payload leaves the bare DB DE.
TEST(DeviceCore, AnswerSettings) {
    const ByteVector text(kRotationText, kRotationText + 40);
    DeviceCore every2;
    every2.setAnswerEvery(2);
    std::vector<bool> answered;
    for (const auto& p : every2.feed(framesOf({text, text, text, text, text}))) {
        answered.push_back(p.answer);
    }
    EXPECT_EQ(answered, (std::vector<bool>{false, true, false, true, false}));

    DeviceCore never;
    never.setAnswerEvery(0);
    EXPECT_FALSE(never.feed(framesOf({text}))[0].answer);

    DeviceCore custom;
    custom.setAnswerPayload(fromHex("4F DB"));
    EXPECT_EQ(custom.answerFrame(), fromHex("DB 4F DC DB DE"));
    custom.setAnswerPayload({});
    EXPECT_EQ(custom.answerFrame(), fromHex("DB DE"));
}

// A package counts as a change only when it alters the display state. The same band or text sent
// twice changes nothing the second time, and an Other or Empty package never counts.
TEST(DeviceCore, OnlyChangesCountAsChanges) {
    const ByteVector band = bandWithMarks(0);
    const ByteVector text(kRotationText, kRotationText + 40);
    DeviceCore device;
    const auto packages = device.feed(framesOf({band, band, text, text, fromHex("06"), {}}));
    std::vector<bool> changed;
    for (const auto& p : packages) {
        changed.push_back(p.displayChanged);
    }
    EXPECT_EQ(changed, (std::vector<bool>{true, false, true, false, false, false}));
}

// Top column 0 = 0x01 lights (0, 0), column 1 = 0x02 lights (1, 1), and column 2 = 0x03 lights
// both. Bottom column 83 = 0x80 sets bit 7, which is row 8 + 7 = 15. The terminal view puts two
// pixel rows into each character line, so rows 0 and 1 fall on lines[1] and rows 14 and 15 on
// lines[8].
TEST(DeviceViews, TerminalAndPictureShowThePixels) {
    DeviceCore device;
    ByteVector top(kBandMessageLength, 0x00);
    ByteVector bottom(kBandMessageLength, 0x00);
    bottom[1] = 0x01;
    top[2 + 0] = 0x01;     // (0, 0): upper half of line 0
    top[2 + 1] = 0x02;     // (1, 1): lower half of line 0
    top[2 + 2] = 0x03;     // both
    bottom[2 + 83] = 0x80; // (83, 15): lower half of the last line
    // The third payload is the text "13#1#2#3%#", so the figures line reads 1, 2 and 3%.
    device.feed(framesOf({top, bottom, fromHex("31 33 23 31 23 32 23 33 25 23")}));

    const QString view = QString::fromStdString(terminalView(device.display()));
    const QStringList lines = view.split('\n');
    ASSERT_GE(lines.size(), 11);
    EXPECT_EQ(lines[1], "│▀▄█" + QString(81, ' ') + "│");
    EXPECT_EQ(lines[8], "│" + QString(83, ' ') + "▄│");
    EXPECT_EQ(lines[10], " Prev: 1   Open: 2   PCT : 3%");

    const int scale = 4;
    const QImage picture = displayPicture(device.display(), scale);
    // Samples the centre of the scale-by-scale square that displayPicturePixel places for a device
    // pixel, offset by scale / 2 = 2 on each axis.
    const auto colourAt = [&](int x, int y) {
        return picture.pixel(displayPicturePixel(x, y, scale) + QPoint(scale / 2, scale / 2));
    };
    // The band bytes above light (0, 0) and leave (0, 1) dark, so these two samples give the lit
    // and unlit colours.
    const QRgb lit = colourAt(0, 0);
    const QRgb unlit = colourAt(0, 1);
    EXPECT_NE(lit, unlit);
    EXPECT_EQ(colourAt(1, 1), lit);
    EXPECT_EQ(colourAt(83, 15), lit);
    EXPECT_EQ(colourAt(83, 14), unlit);
    // Without smoothing, a device pixel's square is one colour from corner to corner.
    EXPECT_EQ(picture.pixel(displayPicturePixel(0, 0, scale)), lit);
    EXPECT_EQ(picture.pixel(displayPicturePixel(0, 0, scale) + QPoint(scale - 1, scale - 1)), lit);
}

// The record is one JSON object: t with three decimals, kind as a lower-case name, len and the
// bytes as upper-case hex without spaces. The input byte 0a comes out as 0A.
TEST(DeviceViews, RecordLine) {
    ReceivedPackage package;
    package.kind = PackageKind::Top;
    package.bytes = fromHex("00 00 DB 0a");
    EXPECT_EQ(recordLine(12.5, package),
              R"({"t": 12.500, "kind": "top", "len": 4, "hex": "0000DB0A"})");
    package.kind = PackageKind::Empty;
    package.bytes.clear();
    EXPECT_EQ(recordLine(0, package), R"({"t": 0.000, "kind": "empty", "len": 0, "hex": ""})");
}
