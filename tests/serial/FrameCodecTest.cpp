#include "DisplayProtocol.h"
#include "FrameDecoder.h"
#include "FrameDecoderModel.h"
#include "FrameEncoder.h"
#include "HexBytes.h"
#include "PackageBuffer.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>

namespace {

constexpr FrameFormat kProgram = kDisplayFrameFormat;
constexpr FrameFormat kProgramDouble = [] {
    FrameFormat format = kProgram;
    format.DoubleFrameMark = true;
    return format;
}();

Bytes encode(const FrameFormat& format, const Bytes& payload) {
    Bytes out(maxFrameSize(std::min<std::uint32_t>(payload.size(), format.PackageSize)));
    const std::uint32_t n =
        encodeFrame(format, payload.data(), static_cast<std::uint32_t>(payload.size()), out.data());
    EXPECT_LE(n, out.size());
    out.resize(n);
    return out;
}

// A decoder with its own package buffer that records what it delivers.
class Decoder {
public:
    explicit Decoder(const FrameFormat& format)
        : marks(format.FrameHead, format.FrameTail, format.FrameCtrl), buffer(format.PackageSize) {
        decoder.attach(buffer.get(), format.PackageSize);
    }

    void feed(const Bytes& bytes) { feed(bytes.data(), bytes.size()); }
    void feed(const unsigned char* bytes, std::size_t count) {
        decoder.feed(bytes, count, marks, [this](const TCommPackageHead& p) {
            packages.emplace_back(p.Data(), p.Data() + p.Length);
        });
    }

    FrameMarks marks;
    PackageBuffer buffer;
    FrameDecoder decoder;
    std::vector<Bytes> packages;
};

std::vector<Bytes> decodeAll(const FrameFormat& format, const Bytes& line) {
    Decoder d(format);
    d.feed(line);
    return d.packages;
}

// The worked examples of the frame format, with head DB, tail DE and escape DC.
TEST(FrameEncoder, WorkedExamples) {
    struct Row {
        const char* payload;
        const char* single;
        const char* doubled;
    };
    const Row rows[] = {
        {"00 DB 41", "DB 00 DC DB 41 DE", "DB DB 00 DC DB 41 DE DE"},
        {"DC DE", "DB DC DC DC DE DE", "DB DB DC DC DC DE DE DE"},
        {"", "DB DE", "DB DB DE DE"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.payload);
        EXPECT_EQ(toHex(encode(kProgram, fromHex(row.payload))), row.single);
        EXPECT_EQ(toHex(encode(kProgramDouble, fromHex(row.payload))), row.doubled);
    }
    // The default marks EB, EE, EC.
    EXPECT_EQ(toHex(encode(FrameFormat{}, fromHex("EB"))), "EB EC EB EE");
}

TEST(FrameDecoder, WorkedExamples) {
    struct Row {
        const char* received;
        std::vector<const char*> packages;
    };
    const Row rows[] = {
        {"DB 00 DC DB 41 DE", {"00 DB 41"}},
        {"41 DB 01 DB 02 DE", {"02"}},             // noise outside; a second head restarts
        {"DB 01 DC DE 02 DE", {"01 DE 02"}},       // escaped tail is payload
        {"DB 01 DC DB 02 DE", {"01 DB 02"}},       // escaped head is payload
        {"DB DC 41 DE", {"41"}},                   // escaped ordinary byte taken unchanged
        {"DC DB 05 DE", {}},                       // escape outside a frame swallows the head
        {"DB DE", {""}},                           // empty frame, empty package
        {"DB DB 07 DE DE", {"07"}},                // doubled marks
        {"DE 01 DB 02 DE DB 03 DE", {"02", "03"}}, // stray tail ignored; two frames in order
        {"DC DC DB 09 DE", {"09"}},                // the second escape outside is not escaped
        {"DB 01 DC DC DE", {"01 DC"}},             // escaped escape
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.received);
        std::vector<std::string> got;
        for (const Bytes& p : decodeAll(kProgram, fromHex(row.received)))
            got.push_back(toHex(p));
        EXPECT_EQ(got, std::vector<std::string>(row.packages.begin(), row.packages.end()));
    }
}

// Equal mark values: the order of tests decides (head before escape and tail; in a frame the
// escape before the tail).
TEST(FrameDecoder, CoincidingMarksFollowTheOrderOfTests) {
    struct Row {
        FrameFormat format;
        const char* received;
        std::vector<const char*> packages;
    };
    const Row rows[] = {
        // head == ctrl: an "escape" is a head, so it restarts the frame
        {{0x7E, 0x7F, 0x7E, false, 64}, "7E 01 7E 02 7F", {"02"}},
        // head == tail: the closing mark opens a new frame, nothing is ever delivered
        {{0x7E, 0x7E, 0x7D, false, 64}, "7E 01 02 7E 03 7E", {}},
        // tail == ctrl: in a frame it escapes, so the frame never closes
        {{0x7E, 0x7D, 0x7D, false, 64}, "7E 01 7D 7D 7D", {}},
        // tail == ctrl outside a frame: sets the escape, which swallows the next head
        {{0x7E, 0x7D, 0x7D, false, 64}, "7D 7E 01 7E 02 7D 7D 7D 7E 03 7D", {}},
        // all three equal: every mark byte restarts the frame
        {{0x55, 0x55, 0x55, false, 64}, "55 01 55 02 55", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.received);
        std::vector<std::string> got;
        for (const Bytes& p : decodeAll(row.format, fromHex(row.received)))
            got.push_back(toHex(p));
        EXPECT_EQ(got, std::vector<std::string>(row.packages.begin(), row.packages.end()));
        FrameDecoderModel model(row.format.FrameHead, row.format.FrameTail, row.format.FrameCtrl,
                                row.format.PackageSize);
        const Bytes line = fromHex(row.received);
        model.feed(line.data(), line.size());
        EXPECT_EQ(decodeAll(row.format, line), model.delivered());
    }
}

// Marks drawn often, so escapes are dense; otherwise any byte.
Bytes randomPayload(std::mt19937& rng, std::size_t size, const FrameFormat& f, int markPercent) {
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> percent(0, 99);
    const unsigned char marks[] = {f.FrameHead, f.FrameTail, f.FrameCtrl};
    Bytes out(size);
    for (auto& b : out)
        b = percent(rng) < markPercent ? marks[byte(rng) % 3]
                                       : static_cast<unsigned char>(byte(rng));
    return out;
}

// Feeds bytes in random chunks: mostly small, sometimes one byte at a time.
void feedInChunks(Decoder& d, const Bytes& line, std::mt19937& rng, bool oneAtATime) {
    std::uniform_int_distribution<std::size_t> chunk(1, 97);
    for (std::size_t at = 0; at < line.size();) {
        const std::size_t n = oneAtATime ? 1 : std::min(chunk(rng), line.size() - at);
        d.feed(line.data() + at, n);
        at += n;
    }
}

class RoundTrip : public testing::TestWithParam<FrameFormat> {};

// Every payload length from 0 to PackageSize, random and dense-mark contents, random chunkings:
// decoding the encoded frame gives the payload back, and the frame has the documented length.
TEST_P(RoundTrip, EveryLengthUpToPackageSize) {
    const FrameFormat f = GetParam();
    std::mt19937 rng(20240611);
    Decoder d(f);
    for (std::uint32_t size = 0; size <= f.PackageSize; ++size) {
        const int markPercent = size % 5 == 0 ? 100 : 20;
        const Bytes payload = randomPayload(rng, size, f, markPercent);
        const Bytes frame = encode(f, payload);
        const auto marks = std::count_if(payload.begin(), payload.end(), [&](unsigned char b) {
            return b == f.FrameHead || b == f.FrameTail || b == f.FrameCtrl;
        });
        ASSERT_EQ(frame.size(), (f.DoubleFrameMark ? 4u : 2u) + size + marks);
        feedInChunks(d, frame, rng, size % 7 == 0);
        ASSERT_EQ(d.packages.size(), 1u) << "size " << size;
        ASSERT_EQ(d.packages.front(), payload) << "size " << size;
        ASSERT_FALSE(d.decoder.inFrame());
        d.packages.clear();
    }
}

// Several frames back to back in one stream, with noise between some of them that holds no
// head or escape byte: every package arrives, in order.
TEST_P(RoundTrip, FramesBackToBackWithNoise) {
    const FrameFormat f = GetParam();
    std::mt19937 rng(77);
    std::uniform_int_distribution<std::size_t> size(0, std::min<std::size_t>(300, f.PackageSize));
    std::vector<Bytes> sent;
    Bytes line;
    for (int i = 0; i < 200; ++i) {
        sent.push_back(randomPayload(rng, size(rng), f, 30));
        const Bytes frame = encode(f, sent.back());
        line.insert(line.end(), frame.begin(), frame.end());
        if (i % 3 == 0) {
            for (unsigned char b : randomPayload(rng, 5, f, 0))
                if (b != f.FrameHead && b != f.FrameCtrl)
                    line.push_back(b);
        }
    }
    Decoder d(f);
    feedInChunks(d, line, rng, false);
    ASSERT_EQ(d.packages.size(), sent.size());
    for (std::size_t i = 0; i < sent.size(); ++i)
        ASSERT_EQ(toHex(d.packages[i]), toHex(sent[i])) << "package " << i;
}

INSTANTIATE_TEST_SUITE_P(Marks, RoundTrip,
                         testing::Values(FrameFormat{0xEB, 0xEE, 0xEC, false, 4096},
                                         FrameFormat{0xEB, 0xEE, 0xEC, true, 4096}, kProgram,
                                         kProgramDouble, FrameFormat{0x00, 0xFF, 0x01, false, 16}),
                         [](const auto& info) {
                             const FrameFormat& f = info.param;
                             return "head" + std::to_string(f.FrameHead) +
                                    (f.DoubleFrameMark ? "_double" : "_single") + "_size" +
                                    std::to_string(f.PackageSize);
                         });

// A frame cut into two reads at every possible point, the split between escape and escaped
// byte included, decodes as in one read.
TEST(FrameDecoder, SplitAtEveryPoint) {
    const Bytes frame = encode(kProgram, fromHex("DC 01 DB DE DC 02"));
    for (std::size_t cut = 0; cut <= frame.size(); ++cut) {
        Decoder d(kProgram);
        d.feed(frame.data(), cut);
        d.feed(frame.data() + cut, frame.size() - cut);
        ASSERT_EQ(d.packages, std::vector<Bytes>{fromHex("DC 01 DB DE DC 02")}) << "cut " << cut;
    }
}

TEST(FrameEncoder, LongPackageLosesItsTail) {
    FrameFormat f = kProgram;
    f.PackageSize = 8;
    const Bytes payload = fromHex("01 02 03 04 05 06 07 08 09");
    EXPECT_EQ(toHex(encode(f, payload)), "DB 01 02 03 04 05 06 07 08 DE");
}

// The frame buffer's worst case: every payload byte escaped, marks doubled.
TEST(FrameEncoder, AllMarkPackageFillsTheWorstCase) {
    for (unsigned char mark : {kProgram.FrameHead, kProgram.FrameTail, kProgram.FrameCtrl}) {
        const Bytes payload(kProgramDouble.PackageSize, mark);
        const Bytes frame = encode(kProgramDouble, payload);
        EXPECT_EQ(frame.size(), 2 * kProgramDouble.PackageSize + 4);
        EXPECT_EQ(decodeAll(kProgramDouble, frame), std::vector<Bytes>{payload});
    }
}

// More payload than PackageSize: the first PackageSize bytes stay, the frame still ends at
// its tail, and the next frame decodes normally.
TEST(FrameDecoder, OverLongFrameIsCutAndEndsAtItsTail) {
    FrameFormat f = kProgram;
    f.PackageSize = 4;
    Decoder d(f);
    d.feed(fromHex("DB 01 02 03 04 05 DC DE 06 DE DB 07 DE"));
    EXPECT_EQ(d.packages, (std::vector<Bytes>{fromHex("01 02 03 04"), fromHex("07")}));
}

// A new head value applies from the next byte, also in the middle of a frame: the old head
// becomes payload, the tail still closes, and the new head opens the next frame.
TEST(FrameDecoder, HeadChangedMidFrame) {
    Decoder d(kProgram);
    d.feed(fromHex("DB 01"));
    d.marks.setHead(0xAA);
    d.feed(fromHex("DB 02 DE"));
    d.feed(fromHex("DB 03 DE AA 04 DE"));
    EXPECT_EQ(d.packages, (std::vector<Bytes>{fromHex("01 DB 02"), fromHex("04")}));
}

TEST(FrameDecoder, ResetLeavesTheFrame) {
    Decoder d(kProgram);
    d.feed(fromHex("DB 01 02 DC"));
    d.decoder.reset();
    EXPECT_FALSE(d.decoder.inFrame());
    EXPECT_FALSE(d.decoder.ctrlPending());
    EXPECT_EQ(d.buffer->Length, 0u);
    d.feed(fromHex("DE 03 DE DB 04 DE"));
    EXPECT_EQ(d.packages, std::vector<Bytes>{fromHex("04")});
}

// The time-delimited collector keeps what fits and drops the rest of a burst.

} // namespace
