/*
 * Tests packBands, which turns a name picture into the top and bottom band messages. Byte 1 holds
 * the band number, and each picture column has one byte from byte 2 on. The cases show that rows 2
 * to 9 give top-band bits 0 to 7 and rows 10 to 17 give bottom-band bits 0 to 7, with a dark pixel
 * setting its bit. Bands pre-fills the buffers and puts guard bytes behind them, so leftover or
 * overflowing writes show up in the comparisons.
 */
#include "BandPacker.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// White has no dark pixels, so any bit that comes out set must come from darken().
QImage whitePicture(int width = kNameBitmapWidth, int height = kNameBitmapHeight) {
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(Qt::white);
    return picture;
}

// Sets the given rows of one column to the colour, black unless another is given.
void darken(QImage& picture, int column, const std::vector<int>& rows,
            QRgb colour = qRgb(0, 0, 0)) {
    for (int row : rows) {
        picture.setPixel(column, row, colour);
    }
}

// Both band buffers with guard bytes right behind them, so a write past a buffer shows.
struct Bands {
    BandBuffer top{};
    std::array<uint8_t, 64> topGuard{};
    BandBuffer bottom{};
    std::array<uint8_t, 64> bottomGuard{};
    int32_t topLength = 0;
    int32_t bottomLength = 0;

    // The buffers start as 0xEE, so the tests that expect zeros prove that packBands writes the
    // whole buffer. The guards start as 0xA5, a value that guardsIntact checks for.
    Bands() {
        top.fill(0xEE);
        bottom.fill(0xEE);
        topGuard.fill(0xA5);
        bottomGuard.fill(0xA5);
    }
    void pack(const QImage& picture) { packBands(picture, {top, topLength}, {bottom, bottomLength}); }
    bool guardsIntact() const {
        for (size_t i = 0; i < topGuard.size(); ++i) {
            if (topGuard[i] != 0xA5 || bottomGuard[i] != 0xA5) {
                return false;
            }
        }
        return true;
    }
};

// The expected output for a picture with no dark pixels: all zeros except the band number at byte
// 1.
BandBuffer emptyBand(uint8_t number) {
    BandBuffer band{};
    band[1] = number;
    return band;
}

} // namespace

// 86 = 2 header bytes + 84 columns.
TEST(BandPacker, WhitePictureGivesHeadersAndZeroColumns) {
    Bands bands;
    bands.pack(whitePicture());
    EXPECT_EQ(bands.topLength, 86);
    EXPECT_EQ(bands.bottomLength, 86);
    // Header, 84 zero columns, the closing zero and a zeroed rest: the whole buffer.
    EXPECT_EQ(bands.top, emptyBand(0x00));
    EXPECT_EQ(bands.bottom, emptyBand(0x01));
}

struct ColumnCase {
    const char* name;
    int column;
    std::vector<int> darkRows;
    uint8_t expectedTop;
    uint8_t expectedBottom;
};

class BandColumn : public ::testing::TestWithParam<ColumnCase> {};

TEST_P(BandColumn, PacksRowsIntoBitsTopRowFirst) {
    const ColumnCase& c = GetParam();
    QImage picture = whitePicture();
    darken(picture, c.column, c.darkRows);
    Bands bands;
    bands.pack(picture);

    BandBuffer top = emptyBand(0x00);
    BandBuffer bottom = emptyBand(0x01);
    top[2 + c.column] = c.expectedTop;
    bottom[2 + c.column] = c.expectedBottom;
    EXPECT_EQ(bands.top, top);
    EXPECT_EQ(bands.bottom, bottom);
}

// Worked cases: row 3 is bit 3 − 2 = 1, giving 0x02. Rows 3 and 9 give bits 1 and 7, which is
// 0x82. Row 10 is bottom bit 0 and row 17 bottom bit 7, which is 0x81. Rows 12 and 13 are bottom
// bits 2 and 3, which is 0x0C. Rows 0, 1, 18 and 19 are never sampled.
INSTANTIATE_TEST_SUITE_P(
    Cases, BandColumn,
    ::testing::Values(ColumnCase{"OnlyRow3InColumn5", 5, {3}, 0x02, 0x00},
                      ColumnCase{"Rows2To9", 0, {2, 3, 4, 5, 6, 7, 8, 9}, 0xFF, 0x00},
                      ColumnCase{"Rows3And9", 40, {3, 9}, 0x82, 0x00},
                      ColumnCase{"Rows10And17", 83, {10, 17}, 0x00, 0x81},
                      ColumnCase{"Rows12And13", 1, {12, 13}, 0x00, 0x0C},
                      ColumnCase{"Row9AndRow10", 7, {9, 10}, 0x80, 0x01},
                      ColumnCase{"UnsampledRows0_1_18_19", 20, {0, 1, 18, 19}, 0x00, 0x00}),
    [](const auto& info) { return std::string(info.param.name); });

// A pixel counts as dark when its 5-6-5 form is zero. That needs red and blue below 8 and green
// below 4, so (7, 3, 7) is dark while (8, 0, 0), (0, 4, 0) and (0, 0, 8) are not. Rows 2 and 17
// land on top bit 0 (0x01) and bottom bit 7 (0x80).
TEST(BandPacker, DarkIsZeroIn565Form) {
    struct Case {
        QRgb colour;
        bool dark;
    };
    for (const Case c :
         {Case{qRgb(0, 0, 0), true}, Case{qRgb(7, 3, 7), true}, Case{qRgb(8, 0, 0), false},
          Case{qRgb(0, 4, 0), false}, Case{qRgb(0, 0, 8), false}, Case{qRgb(128, 128, 128), false},
          Case{qRgb(255, 255, 255), false}}) {
        SCOPED_TRACE(testing::Message() << "colour " << qRed(c.colour) << "," << qGreen(c.colour)
                                        << "," << qBlue(c.colour));
        QImage picture = whitePicture();
        darken(picture, 0, {2, 17}, c.colour);
        Bands bands;
        bands.pack(picture);
        EXPECT_EQ(bands.top[2], c.dark ? 0x01 : 0x00);
        EXPECT_EQ(bands.bottom[2], c.dark ? 0x80 : 0x00);
    }
}

// Even an all-black picture sets only the 84 column bytes; byte 86, after the last column, stays
// zero.
TEST(BandPacker, AllBlackPictureFillsOnlyTheSampledRows) {
    QImage picture = whitePicture();
    picture.fill(Qt::black);
    Bands bands;
    bands.pack(picture);
    for (int x = 0; x < kNameBitmapWidth; ++x) {
        ASSERT_EQ(bands.top[2 + x], 0xFF) << "column " << x;
        ASSERT_EQ(bands.bottom[2 + x], 0xFF) << "column " << x;
    }
    EXPECT_EQ(bands.top[86], 0x00);
    EXPECT_EQ(bands.bottom[86], 0x00);
}

// Packing a black picture into the same Bands first must leave no trace, so each column byte is
// written from scratch rather than OR-ed into old contents.
TEST(BandPacker, SamePictureGivesSameBytesWhateverCameBefore) {
    QImage busy = whitePicture();
    busy.fill(Qt::black);
    QImage picture = whitePicture();
    darken(picture, 10, {2, 5, 11, 16});
    darken(picture, 83, {9, 17});

    Bands fresh;
    fresh.pack(picture);
    Bands reused;
    reused.pack(busy);
    reused.pack(picture);
    EXPECT_EQ(reused.top, fresh.top);
    EXPECT_EQ(reused.bottom, fresh.bottom);
    EXPECT_EQ(reused.topLength, 86);
    EXPECT_EQ(reused.bottomLength, 86);
}

// Pixels are read by colour whatever the format: value 0 in grayscale counts as dark. Column 3 is
// byte 5, and rows 2, 9, 10 and 17 give 0x81 in each band.
TEST(BandPacker, OtherPictureFormatsAreReadByColour) {
    QImage picture = whitePicture().convertToFormat(QImage::Format_Grayscale8);
    for (int row : {2, 9, 10, 17}) {
        picture.setPixel(3, row, 0);
    }
    Bands bands;
    bands.pack(picture);
    EXPECT_EQ(bands.top[5], 0x81);
    EXPECT_EQ(bands.bottom[5], 0x81);
}

// The expected lengths stop at 99 for every picture wider than 97 columns or taller than 20 rows.
// A 30 × 30 picture stores two bytes per column, 2 + 30 × 2 = 62, and a picture too low to sample
// gives only the 2 header bytes. In every case, the byte right after the length must be zero.
TEST(BandPacker, NeverWritesPastTheBuffersWhateverThePictureSize) {
    struct Size {
        int width;
        int height;
        int32_t topLength;
        int32_t bottomLength;
    };
    // Wider than the buffers hold, taller (several stored bytes per column), too low to sample.
    for (const Size s :
         {Size{200, 20, 99, 99}, Size{97, 20, 99, 99}, Size{98, 20, 99, 99}, Size{84, 60, 99, 99},
          Size{30, 30, 2 + 30 * 2, 2 + 30 * 2}, Size{84, 8, 2, 2}, Size{0, 0, 2, 2}}) {
        SCOPED_TRACE(testing::Message() << s.width << " x " << s.height);
        QImage picture(s.width, s.height, QImage::Format_RGB32);
        picture.fill(Qt::black);
        Bands bands;
        bands.pack(picture);
        EXPECT_TRUE(bands.guardsIntact());
        EXPECT_EQ(bands.topLength, s.topLength);
        EXPECT_EQ(bands.bottomLength, s.bottomLength);
        EXPECT_EQ(bands.top[bands.topLength], 0x00);
        EXPECT_EQ(bands.bottom[bands.bottomLength], 0x00);
    }
}
