/*
 * Tests the name picture path: installNameFont picks the face once per suite, renderName draws a
 * name with nameBoxFont into a kNameBitmapWidth by kNameBitmapHeight picture, and packBands turns
 * that picture into a top and a bottom band. The checks cover the chosen family, pure
 * black-and-white pixels inside the text cell, a full repaint on each call, and a byte-for-byte
 * golden for one name.
 */
#include "BandPacker.h"
#include "NameFont.h"
#include "NameRenderer.h"

#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <gtest/gtest.h>

namespace {

const QString kBaogang = QStringLiteral("包钢股份");

class NameRender : public ::testing::Test {
protected:
    static void SetUpTestSuite() { resolution = installNameFont(); }
    static NameFontResolution resolution;
};

NameFontResolution NameRender::resolution;

// Packs the picture and joins the two bands, top first, using only the lengths packBands reports,
// so the result has the golden file's layout.
QByteArray packedBands(const QImage& picture) {
    BandBuffer top{};
    BandBuffer bottom{};
    int32_t topLength = 0;
    int32_t bottomLength = 0;
    packBands(picture, {top, topLength}, {bottom, bottomLength});
    return QByteArray(reinterpret_cast<const char*>(top.data()), topLength) +
           QByteArray(reinterpret_cast<const char*>(bottom.data()), bottomLength);
}

} // namespace

TEST_F(NameRender, SongTiResolvesToTheFirstInstalledSongFace) {
    // fonts-arphic-uming is one of the build's packages.
    EXPECT_TRUE(resolution.songFace) << resolution.family.toStdString();
    EXPECT_EQ(resolution.family, QStringLiteral("AR PL UMing CN"));
    QFont simSun(QStringLiteral("SimSun"));
    simSun.setPixelSize(16);
    // Asking for SimSun must land on the same family, so the request is answered by the installed
    // face.
    EXPECT_EQ(QFontInfo(simSun).family(), resolution.family);
}

TEST_F(NameRender, GlyphsArePureBlackInsideTheirCellFromPoint2_2) {
    const QFont font = nameBoxFont();
    const QFontMetrics metrics(font);
    for (const QString& name : {kBaogang, QStringLiteral("Tickerlum")}) {
        SCOPED_TRACE(name.toStdString());
        QImage picture;
        renderName(picture, name, font);
        ASSERT_EQ(picture.size(), QSize(kNameBitmapWidth, kNameBitmapHeight));

        const int cellRight = 2 + metrics.horizontalAdvance(name);
        const int cellBottom = 2 + metrics.height();
        int dark = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const QRgb pixel = picture.pixel(x, y);
                // No grey at all: antialiasing is off.
                ASSERT_TRUE(pixel == qRgb(0, 0, 0) || pixel == qRgb(255, 255, 255))
                    << "grey at " << x << "," << y;
                if (pixel == qRgb(0, 0, 0)) {
                    ++dark;
                    // The glyph cell starts at 2,2 and spans the name's advance and the font's
                    // line height; any black pixel outside it fails.
                    EXPECT_TRUE(x >= 2 && x < cellRight && y >= 2 && y < cellBottom)
                        << "dark outside the text cell at " << x << "," << y;
                }
            }
        }
        EXPECT_GT(dark, 40);

        const QByteArray bands = packedBands(picture);
        // Offsets 2 and 88 skip the first two bytes of each 86-byte band (172 in all), so a band
        // whose remaining bytes are all zero fails.
        EXPECT_NE(bands.mid(2, 84), QByteArray(84, '\0'));
        EXPECT_NE(bands.mid(86 + 2, 84), QByteArray(84, '\0'));
    }
}

TEST_F(NameRender, RedrawsTheWholeExistingPicture) {
    QImage picture;
    renderName(picture, QStringLiteral("包钢股份包钢股份包钢股份"), nameBoxFont());
    // An empty name drawn after a long one must leave the picture all white, so each call repaints
    // the whole picture rather than only the new text.
    renderName(picture, QString(), nameBoxFont());
    QImage white(kNameBitmapWidth, kNameBitmapHeight, QImage::Format_RGB32);
    white.fill(Qt::white);
    EXPECT_EQ(picture, white);
}

TEST_F(NameRender, BaogangMatchesTheUmingGolden) {
    if (resolution.family != QStringLiteral("AR PL UMing CN")) {
        GTEST_SKIP() << "the golden bands are drawn with AR PL UMing CN; this machine resolves "
                     << resolution.family.toStdString();
    }
    QFile golden(QStringLiteral(TICKERLUM_DISPLAY_GOLDEN_DIR "/baogang-uming.bands"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << golden.fileName().toStdString();
    QImage picture;
    renderName(picture, kBaogang, nameBoxFont());
    const QByteArray expected = golden.readAll();
    const QByteArray actual = packedBands(picture);
    ASSERT_EQ(actual.size(), 172);
    // Comparing hex strings prints the differing bytes readably when the golden check fails.
    EXPECT_EQ(actual.toHex(' ').toStdString(), expected.toHex(' ').toStdString());
}
