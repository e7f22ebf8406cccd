/*
 * Drives the firmware's Device one byte at a time through framed packages. It draws on a
 * PanelModel that counts drawing runs and records faults, and answers on a line that captures
 * every byte sent back. Board brings a device to its ready state (start picture shown, boot
 * package sent, capture cleared), so each test sees only what its own packages cause. The tests
 * check that every non-empty package gets one answer frame, sent only after drawing has ended.
 * They check that only well-formed bands and figure texts are drawn, and that reading survives
 * lost bytes and random streams, judged against the program's decoder model.
 */
#include "Device.h"

#include "ByteRing.h"
#include "DisplayProtocol.h"
#include "FrameDecoderModel.h"
#include "HexBytes.h"
#include "PanelModel.h"
#include "Version.h"

#include <gtest/gtest.h>
#include <random>
#include <string>

namespace {

// The answer frame the device sends for a non-empty package: a head, the single byte 0x06 and a
// tail.
const Bytes kAnswerFrame = fromHex("DB 06 DE");

// Every head, tail or escape byte in the payload gets an escape byte before it. A band of 84 plain
// columns therefore becomes 88 bytes on the line: head, 0x00, band number, 84 columns, tail.
Bytes frame(const Bytes& payload) {
    Bytes line{fw::kFrameHead};
    for (unsigned char b : payload) {
        if (b == fw::kFrameHead || b == fw::kFrameTail || b == fw::kFrameEscape)
            line.push_back(fw::kFrameEscape);
        line.push_back(b);
    }
    line.push_back(fw::kFrameTail);
    return line;
}

// The payload starts with 0x00 and the band number, then has columns copies of fill. The default
// is the band width, so any other count gives a malformed band.
Bytes band(unsigned char number, unsigned char fill, std::size_t columns = fw::kBandColumns) {
    Bytes payload{0x00, number};
    payload.insert(payload.end(), columns, fill);
    return payload;
}

// The message's characters only, with no terminating zero.
Bytes text(const std::string& message) {
    return Bytes(message.begin(), message.end());
}

// The line, which notes how many panel runs had ended when each byte went out.
class Line : public LineCapture {
public:
    explicit Line(const PanelModel& panel) : panel_(panel) {}
    void write(std::uint8_t byte) override {
        LineCapture::write(byte);
        // runsAtByte stays parallel to bytes, one entry per byte, as long as both are cleared
        // together.
        runsAtByte.push_back(panel_.runs());
    }
    std::vector<int> runsAtByte;

private:
    const PanelModel& panel_;
};

// A device on the 128 x 64 panel, started.
struct Board {
    // panel and line are declared before device, so both are built by the time the device is given
    // them. The start picture and the boot package are then wiped from the capture, and runsAtByte
    // with them, so the two lists stay aligned.
    Board() : device(panel, line, fw::kLayout128x64) {
        device.showStartPicture();
        device.sendBootPackage(0x01);
        line.bytes.clear();
        line.runsAtByte.clear();
    }

    // Returns what receive reported for the final byte, the tail, which is where a package
    // completes.
    fw::Received send(const Bytes& payload) {
        fw::Received last = fw::Received::Nothing;
        for (unsigned char b : frame(payload))
            last = device.receive(b);
        return last;
    }

    PanelModel panel{8};
    Line line{panel};
    fw::Device device;
};

// The firmware's own statement of the line format agrees with the program's.
TEST(Device, SpeaksTheProgramsFormat) {
    EXPECT_EQ(fw::kFrameHead, kDisplayFrameFormat.FrameHead);
    EXPECT_EQ(fw::kFrameTail, kDisplayFrameFormat.FrameTail);
    EXPECT_EQ(fw::kFrameEscape, kDisplayFrameFormat.FrameCtrl);
    EXPECT_FALSE(kDisplayFrameFormat.DoubleFrameMark);
    EXPECT_EQ(fw::kBandColumns, kDisplayColumns);
    EXPECT_EQ(fw::kBandMessageLength, kBandMessageLength);
    EXPECT_EQ(fw::kUpperBand, kTopBandNumber);
    EXPECT_EQ(fw::kLowerBand, kBottomBandNumber);
    EXPECT_STREQ(fw::kTextPrefix, kTextMessagePrefix);
    // Every message the program sends fits the buffer: a band, and a text message (59 at most).
    EXPECT_GE(fw::kPayloadCapacity, kBandMessageLength);
    EXPECT_GE(fw::kPayloadCapacity, 59);
}

// Each row gets a fresh Board, so no earlier package can change its outcome. Every non-empty
// package gets exactly one answer frame, whether it is known, unknown or oversized. Only bands 0
// and 1 of exactly the band width, and texts starting with the full figure prefix, are drawn.
TEST(Device, DrawsAndAnswersEachKindOfPackage) {
    struct Row {
        const char* what;
        Bytes payload;
        fw::Received received;
        bool drawn;
    };
    // The last row is the prefix plus 4093 nines, 4096 bytes in all: a well-formed text far beyond
    // the buffer, which is reported as Oversized and not drawn.
    const Row rows[] = {
        {"upper band", band(0x00, 0x5A), fw::Received::Band, true},
        {"lower band", band(0x01, 0x5A), fw::Received::Band, true},
        {"labelled text", text("13#Prev: 10.25#Open: 10.38#PCT : 1.26 %#"), fw::Received::Figures,
         true},
        {"short text", text("13#2.180#2.170#-0.45%#"), fw::Received::Figures, true},
        {"text without figures", text("13#"), fw::Received::Figures, true},
        {"band 2", band(0x02, 0x5A), fw::Received::Unknown, false},
        {"band without its 0x00", Bytes{0x01, 0x00, 0x5A}, fw::Received::Unknown, false},
        {"band one column short", band(0x00, 0x5A, 83), fw::Received::Unknown, false},
        {"band one column long", band(0x01, 0x5A, 85), fw::Received::Unknown, false},
        {"other text", text("12#1#2#3#"), fw::Received::Unknown, false},
        {"a prefix cut short", text("13"), fw::Received::Unknown, false},
        {"the answer byte", Bytes{0x06}, fw::Received::Unknown, false},
        {"oversized", Bytes(fw::kPayloadCapacity + 1, 0x00), fw::Received::Oversized, false},
        {"4096 bytes", text("13#" + std::string(4093, '9')), fw::Received::Oversized, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Board board;
        const int runs = board.panel.runs();
        EXPECT_EQ(board.send(row.payload), row.received);
        EXPECT_EQ(board.line.bytes, kAnswerFrame);
        // Drawn means at least one more panel run ended than before the package was sent.
        EXPECT_EQ(board.panel.runs() > runs, row.drawn);
        EXPECT_TRUE(board.panel.faults().empty());
    }
}

TEST(Device, LeavesAnEmptyFrameUnanswered) {
    Board board;
    // An empty frame, a head followed straight by a tail, is the one package that gets no answer.
    EXPECT_EQ(board.send({}), fw::Received::Empty);
    EXPECT_TRUE(board.line.bytes.empty());
}

TEST(Device, AnswersOnlyOnceTheMessageIsOnThePanel) {
    Board board;
    const int before = board.panel.runs();
    board.send(band(0x00, 0xFF));
    // The band's one run (and the start picture's removal before it) had ended.
    ASSERT_EQ(board.line.runsAtByte.size(), 3u);
    // The first answer byte went out when the run count already equalled its final value, so no
    // run ended after the answer began.
    EXPECT_EQ(board.line.runsAtByte.front(), board.panel.runs());
    EXPECT_GT(board.panel.runs(), before);
}

TEST(Device, DrawsAnEscapedColumnByteAsItCame) {
    Board board;
    Bytes upper = band(0x00, 0x00);
    // Index 2 + n is column n, because the payload's first two bytes are the 0x00 and the band
    // number. Columns 10 to 12 carry the three marks, which frame() escapes on the line.
    upper[2 + 10] = fw::kFrameHead;
    upper[2 + 11] = fw::kFrameEscape;
    upper[2 + 12] = fw::kFrameTail;
    ASSERT_EQ(board.send(upper), fw::Received::Band);
    const fw::LinePlace name = fw::kLayout128x64.name;
    // The panel holds the marks unescaped, and no escape byte reaches it.
    EXPECT_EQ(board.panel.columnByte(name.page, name.column + 10), fw::kFrameHead);
    EXPECT_EQ(board.panel.columnByte(name.page, name.column + 11), fw::kFrameEscape);
    EXPECT_EQ(board.panel.columnByte(name.page, name.column + 12), fw::kFrameTail);
}

TEST(Device, StartsWithItsPictureThenTheBootPackage) {
    const std::string version = TICKERLUM_PROJECT_VERSION;
    // Runs the same start-up on both layouts; each places its three start lines at its own start
    // positions.
    for (const fw::ScreenLayout* layout : {&fw::kLayout128x64, &fw::kLayout128x32}) {
        SCOPED_TRACE(layout->height);
        PanelModel panel(layout->pages);
        Line line(panel);
        fw::Device device(panel, line, *layout);
        device.showStartPicture();
        device.sendBootPackage(0x08);

        const auto shows = [&](int line, const std::string& expected) {
            const fw::LinePlace at = layout->start[line];
            return panel.textAt(at.page, at.column, static_cast<int>(expected.size())) == expected;
        };
        EXPECT_TRUE(shows(0, "Tickerlum display")) << panel.picture();
        EXPECT_TRUE(shows(1, "firmware " + version)) << panel.picture();
        EXPECT_TRUE(shows(2, "9600 baud 8N1")) << panel.picture();

        // The boot package holds the boot mark, the three version numbers and the byte given to
        // sendBootPackage. Joined with dots, the numbers must give the project version: 1, 2, 3
        // would give "1.2.3".
        Bytes boot{fw::kBootMark, fw::kVersionMajor, fw::kVersionMinor, fw::kVersionPatch, 0x08};
        EXPECT_EQ(std::to_string(boot[1]) + "." + std::to_string(boot[2]) + "." +
                      std::to_string(boot[3]),
                  version);
        EXPECT_EQ(toHex(line.bytes), toHex(frame(boot)));
        // The boot package left only after the start picture's last run had ended.
        EXPECT_EQ(line.runsAtByte.front(), panel.runs());
        EXPECT_TRUE(panel.faults().empty());
    }
}

TEST(Device, EscapesTheBootPackagesBytes) {
    PanelModel panel(8);
    LineCapture line;
    fw::Device device(panel, line, fw::kLayout128x64);
    device.sendBootPackage(0xDB);
    ASSERT_GE(line.bytes.size(), 3u);
    // 0xDB, the head mark, is the boot package's last byte, so it goes out escaped just before the
    // tail.
    EXPECT_EQ(toHex(Bytes(line.bytes.end() - 3, line.bytes.end())), "DC DB DE");
}

// Unknown and dropped packages leave the start picture alone; the first drawn message wipes it.
TEST(Device, KeepsTheStartPictureUntilAMessageIsDrawn) {
    Board board;
    const std::string before = board.panel.picture();
    // A lone 0x06 is Unknown, and a 200-byte payload is too long to be a band. Neither is drawn,
    // so the picture stays exactly as it was.
    board.send(Bytes{0x06});
    board.send(Bytes(200, 0x00));
    EXPECT_EQ(board.panel.picture(), before);

    // An all-zero upper band draws blank columns, and the wipe before it blanks the rest, so all
    // eight pages end up blank.
    board.send(band(0x00, 0x00));
    for (int page = 0; page < 8; ++page)
        EXPECT_TRUE(board.panel.pageIsBlank(page)) << board.panel.picture();
}

// Bytes that come while the panel is being written wait in the receive ring; when it is full
// they are lost, as to an overrun. The frame they belonged to is then lost whole (its tail never
// comes) or read as it arrived, and the next head starts clean: the device answers what it
// completed and carries on.
TEST(Device, CarriesOnAfterBytesLostToAFullRing) {
    Board board;
    fw::ByteRing<128> ring;
    const Bytes first = frame(band(0x00, 0x11));
    const Bytes second = frame(band(0x01, 0x22));
    const Bytes third = frame(band(0x01, 0x33));
    // The loop is busy while two band frames come: 176 bytes for 128 places.
    int lost = 0;
    for (const Bytes* f : {&first, &second}) {
        for (unsigned char b : *f)
            lost += ring.push(b) ? 0 : 1;
    }
    EXPECT_EQ(lost, 176 - 128);
    std::uint8_t b = 0;
    std::vector<fw::Received> received;
    const auto drain = [&] {
        while (ring.pop(b)) {
            const fw::Received r = board.device.receive(b);
            if (r != fw::Received::Nothing)
                received.push_back(r);
        }
    };
    // The first drain yields the first band. The second frame stays open, waiting for its lost
    // tail.
    drain();
    // The third frame's unescaped head starts the open frame over, so the cut second band is
    // dropped and the third is read whole.
    for (unsigned char c : third)
        ring.push(c);
    drain();
    EXPECT_EQ(received, (std::vector<fw::Received>{fw::Received::Band, fw::Received::Band}));
    Bytes twoAnswers = kAnswerFrame;
    twoAnswers.insert(twoAnswers.end(), kAnswerFrame.begin(), kAnswerFrame.end());
    EXPECT_EQ(board.line.bytes, twoAnswers);
    const fw::LinePlace name = fw::kLayout128x64.name;
    // The lower band's page shows the third frame's 0x33, not the lost second frame's 0x22.
    EXPECT_EQ(board.panel.columnByte(name.page, name.column), 0x11);
    EXPECT_EQ(board.panel.columnByte(name.page + 1, name.column), 0x33);
}

// A random stream rich in marks and whole messages: one answer per non-empty package the
// program's decoder model finds, nothing else on the line, no fault on the panel.
TEST(Device, AnswersEveryNonEmptyPackageOfAnyStreamOnce) {
    // The fixed seed gives the same stream on every run. The pieces mix whole band and text
    // frames, a band whose every column needs escaping, lone and paired marks, a long stretch of
    // plain bytes and a bare band header. Frames are therefore often cut, restarted or left open.
    std::mt19937 random(6);
    const Bytes pieces[] = {frame(band(0x00, 0x81)),
                            frame(band(0x01, 0xDB)),
                            frame(text("13#Prev: 1.00#Open: 2.00#PCT : 3 %#")),
                            fromHex("DB"),
                            fromHex("DE"),
                            fromHex("DC"),
                            fromHex("DB DE"),
                            Bytes(120, 0x55),
                            fromHex("00 01")};
    for (const fw::ScreenLayout* layout : {&fw::kLayout128x64, &fw::kLayout128x32}) {
        PanelModel panel(layout->pages);
        LineCapture line;
        fw::Device device(panel, line, *layout);
        // The model's 65536-byte limit is far above the device's buffer, so packages the device
        // finds oversized still count as delivered and must still be answered.
        FrameDecoderModel model(fw::kFrameHead, fw::kFrameTail, fw::kFrameEscape, 1 << 16);
        for (int i = 0; i < 2000; ++i) {
            const Bytes& piece = pieces[random() % std::size(pieces)];
            for (unsigned char b : piece) {
                device.receive(b);
                model.step(b);
            }
        }
        Bytes expected;
        for (const Bytes& package : model.delivered()) {
            if (!package.empty())
                expected.insert(expected.end(), kAnswerFrame.begin(), kAnswerFrame.end());
        }
        // Comparing sizes first reports a wrong count as two numbers; the equality then checks the
        // bytes themselves.
        EXPECT_EQ(line.bytes.size(), expected.size());
        EXPECT_TRUE(line.bytes == expected);
        EXPECT_TRUE(panel.faults().empty());
    }
}

} // namespace
