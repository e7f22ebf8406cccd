#include "FrameReader.h"

#include "FrameDecoderModel.h"
#include "HexBytes.h"
#include "Protocol.h"

#include <gtest/gtest.h>
#include <random>
#include <string>

namespace {

// What the reader completed from a stream: each package in hex, an oversized one as
// "oversized <length kept>".
std::vector<std::string> read(fw::FrameReader& reader, const Bytes& line) {
    std::vector<std::string> packages;
    for (unsigned char b : line) {
        if (!reader.push(b))
            continue;
        if (reader.oversized()) {
            packages.push_back("oversized " + std::to_string(reader.length()));
        } else {
            packages.push_back(toHex(Bytes(reader.data(), reader.data() + reader.length())));
        }
    }
    return packages;
}

std::vector<std::string> read(const char* hex) {
    fw::FrameReader reader;
    return read(reader, fromHex(hex));
}

using Packages = std::vector<std::string>;

TEST(FrameReader, ReadsWithTheProtocolsRules) {
    struct Row {
        const char* line;
        Packages packages;
    };
    const Row rows[] = {
        // The protocol's worked examples.
        {"DB 00 DC DB 41 DE", {"00 DB 41"}},
        {"DB 00 00 DC DB 02 DC DC DC DE DE", {"00 00 DB 02 DC DE"}},
        {"DB DE", {""}},
        // Noise and stray tails outside a frame are ignored.
        {"41 DE 42 DB 01 DE 7F DE", {"01"}},
        // An escaped head outside a frame opens nothing; a second escape cancels the first.
        {"DC DB 01 DE", {}},
        {"DB 01 DE DC DB 02 DE", {"01"}},
        {"DC DC DB 05 DE", {"05"}},
        {"DC 41 DB 05 DE", {"05"}},
        // An unescaped head inside a frame starts over; an escaped one is payload.
        {"DB 01 02 DB 03 DE", {"03"}},
        {"DB DB DE", {""}},
        {"DB DC DB DE", {"DB"}},
        {"DB 01 DC DB 02 DE", {"01 DB 02"}},
        // The escape makes any byte payload, ordinary ones too.
        {"DB 01 DC DE 02 DE", {"01 DE 02"}},
        {"DB DC 41 DE", {"41"}},
        // Frames back to back, and a frame cut off by the next head.
        {"DB 01 DE DB DE DB 02 03 DE", {"01", "", "02 03"}},
        {"DB 01 02 DB 03 DE DB", {"03"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        EXPECT_EQ(read(row.line), row.packages);
    }
}

TEST(FrameReader, DropsALongerPayloadWholeAndEndsItsFrameAtTheTail) {
    const auto frame = [](std::size_t payload, unsigned char fill) {
        Bytes line{fw::kFrameHead};
        line.insert(line.end(), payload, fill);
        line.push_back(fw::kFrameTail);
        return line;
    };
    fw::FrameReader reader;
    EXPECT_EQ(read(reader, frame(fw::kPayloadCapacity, 0x11)).at(0),
              toHex(Bytes(fw::kPayloadCapacity, 0x11)));
    EXPECT_EQ(read(reader, frame(fw::kPayloadCapacity + 1, 0x22)),
              Packages{"oversized " + std::to_string(fw::kPayloadCapacity)});
    EXPECT_EQ(read(reader, frame(4096, 0x33)),
              Packages{"oversized " + std::to_string(fw::kPayloadCapacity)});
    // The next frame is read afresh.
    EXPECT_EQ(read(reader, fromHex("DB 01 DE")), Packages{"01"});

    // Escape bytes are not payload: a full buffer of escaped marks still fits.
    Bytes escaped{fw::kFrameHead};
    for (int i = 0; i < fw::kPayloadCapacity; ++i) {
        escaped.push_back(fw::kFrameEscape);
        escaped.push_back(fw::kFrameTail);
    }
    escaped.push_back(fw::kFrameTail);
    EXPECT_EQ(read(reader, escaped).at(0), toHex(Bytes(fw::kPayloadCapacity, fw::kFrameTail)));

    // An oversized frame cut off by a head leaves nothing behind.
    Bytes cut = frame(200, 0x44);
    cut.pop_back();
    const Bytes next = fromHex("DB 05 DE");
    cut.insert(cut.end(), next.begin(), next.end());
    EXPECT_EQ(read(reader, cut), Packages{"05"});
}

// Random streams rich in the three marks, against the program's decoder's reference model: the
// same packages where they fit, "oversized" where the model's is longer, the same state after
// every byte.
TEST(FrameReader, AgreesWithTheProgramsDecoderModel) {
    std::mt19937 random(24);
    const unsigned char alphabet[] = {fw::kFrameHead, fw::kFrameTail, fw::kFrameEscape,
                                      0x00,           0x06,           0x41};
    for (int round = 0; round < 200; ++round) {
        FrameDecoderModel model(fw::kFrameHead, fw::kFrameTail, fw::kFrameEscape, 1 << 16);
        fw::FrameReader reader;
        const int length = std::uniform_int_distribution<int>(0, 400)(random);
        // Long quiet stretches make payloads beyond the reader's buffer now and then.
        const int quiet = std::uniform_int_distribution<int>(2, 200)(random);
        for (int i = 0; i < length; ++i) {
            const bool mark = std::uniform_int_distribution<int>(0, quiet)(random) < 2;
            const unsigned char b = mark ? alphabet[random() % 3] : alphabet[3 + random() % 3];
            const bool completed = reader.push(b);
            ASSERT_EQ(completed, model.step(b)) << "round " << round << ", byte " << i;
            ASSERT_EQ(reader.inFrame(), model.inFrame());
            ASSERT_EQ(reader.escapePending(), model.escape());
            if (!completed)
                continue;
            const Bytes& expected = model.delivered().back();
            if (expected.size() > fw::kPayloadCapacity) {
                ASSERT_TRUE(reader.oversized());
            } else {
                ASSERT_FALSE(reader.oversized());
                ASSERT_EQ(Bytes(reader.data(), reader.data() + reader.length()), expected);
            }
        }
    }
}

} // namespace
