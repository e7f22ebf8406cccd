// What the module's glass shows of the controller's RAM: the set-up the drivers of these modules
// use shows it upright, others show what a real module would, and the picture holds each pixel.

#include "OledModule.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

constexpr uint8_t kWrite = Ssd1306Controller::kAddress << 1;

void commands(OledModule& module, const std::vector<uint8_t>& bytes) {
    Ssd1306Controller& chip = module.controller();
    chip.start(kWrite);
    chip.write(0x00);
    for (const uint8_t byte : bytes)
        chip.write(byte);
    chip.stop();
}

// RAM all dark but one marker: a lit pixel at RAM column 3, RAM row 1 (page 0, bit 1).
void drawMarker(OledModule& module) {
    commands(module, {0x20, 0x00, 0x21, 0, 127, 0x22, 0, 7});
    Ssd1306Controller& chip = module.controller();
    chip.start(kWrite);
    chip.write(0x40);
    for (int i = 0; i < 128 * 8; ++i)
        chip.write(i == 3 ? 0x02 : 0x00);
    chip.stop();
}

// The driver set-up for the module's size, on and with the charge pump running.
std::vector<uint8_t> setUp(int rows) {
    return {0xA8, static_cast<uint8_t>(rows - 1),
            0xDA, static_cast<uint8_t>(rows == 64 ? 0x12 : 0x02),
            0xA1, 0xC8,
            0x8D, 0x14,
            0xAF};
}

std::vector<std::pair<int, int>> litPixels(const PanelFrame& frame) {
    std::vector<std::pair<int, int>> lit;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            if (frame.lit(x, y))
                lit.emplace_back(x, y);
    return lit;
}

using Pixels = std::vector<std::pair<int, int>>;

TEST(OledModule, TheDriversSetUpShowsRamUprightOnBothSizes) {
    for (const int rows : {64, 32}) {
        SCOPED_TRACE(rows);
        OledModule module(rows);
        drawMarker(module);
        commands(module, setUp(rows));
        const PanelFrame frame = module.frame();
        EXPECT_EQ(frame.width(), 128);
        EXPECT_EQ(frame.height(), rows);
        EXPECT_EQ(litPixels(frame), (Pixels{{3, 1}}));
    }
}

TEST(OledModule, OtherSetUpsShowWhatTheModuleWouldShow) {
    struct Case {
        std::vector<uint8_t> change;
        Pixels lit;
        const char* what;
    };
    for (const Case& c : {
             Case{{0xA0}, {{124, 1}}, "no segment remap: mirrored"},
             Case{{0xC0}, {{3, 62}}, "COM scan from COM0: upside down"},
             Case{{0xA0, 0xC0}, {{124, 62}}, "both: turned by 180 degrees"},
             Case{{0xDA, 0x02}, {{3, 2}}, "sequential COM pins on 64 rows: rows interleaved"},
             Case{{0x41}, {{3, 0}}, "start line 1"},
             Case{{0xAE}, {}, "display off"},
             Case{{0x8D, 0x10}, {}, "charge pump off: no panel voltage"},
         }) {
        SCOPED_TRACE(c.what);
        OledModule module(64);
        drawMarker(module);
        commands(module, setUp(64));
        commands(module, c.change);
        EXPECT_EQ(litPixels(module.frame()), c.lit);
    }
}

TEST(OledModule, InverseAndEntireDisplayLightTheDrivenRows) {
    OledModule module(64);
    drawMarker(module);
    commands(module, setUp(64));
    commands(module, {0xA7});
    EXPECT_EQ(litPixels(module.frame()).size(), 128u * 64 - 1);
    commands(module, {0xA6, 0xA5, 0xA8, 0x1F});
    // Only 32 rows driven, all lit; the other 32 dark.
    EXPECT_EQ(litPixels(module.frame()).size(), 128u * 32);
}

TEST(OledModule, PictureHoldsEachPixelAsASharpBlock) {
    OledModule module(32);
    drawMarker(module);
    commands(module, setUp(32));
    const PanelFrame frame = module.frame();
    const int scale = 3;
    const QImage image = frame.toImage(scale);
    ASSERT_EQ(image.size(), QSize(128 * scale, 32 * scale));
    const QRgb dark = image.pixel(0, 0);
    const QRgb lit = image.pixel(3 * scale, 1 * scale);
    EXPECT_NE(dark, lit);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ASSERT_EQ(image.pixel(x, y), frame.lit(x / scale, y / scale) ? lit : dark)
                << x << "," << y;
}

} // namespace
