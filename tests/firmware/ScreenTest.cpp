/*
 * Parameterised tests that drive fw::Screen against a PanelModel and check what lands on the
 * panel, run once for each layout height. The fixture builds the layout, then a panel model with
 * the layout's page count, then the screen on both. Its helpers read figure lines back as text and
 * pad the expected text to the same width. Tests send figure messages whose fields are separated
 * by '#', draw name bands, and then inspect panel pixels, column bytes, page blankness and the
 * panel's recorded faults.
 */
#include "Screen.h"

#include "HexBytes.h"
#include "PanelModel.h"

#include <gtest/gtest.h>
#include <random>
#include <string>

namespace {

// A screen on a panel model of the layout's height, past its start picture.
class ScreenTest : public testing::TestWithParam<const fw::ScreenLayout*> {
protected:
    // Members are constructed in declaration order (layout, panel, screen), so screen is built
    // only after the panel and layout it takes exist; reordering the member list would hand it an
    // unbuilt panel.
    ScreenTest() : layout(*GetParam()), panel(layout.pages), screen(panel, layout) {}

    void show(const std::string& message) {
        // The length is cast to uint8_t, so a message must stay under 256 bytes; the longest here
        // is 63 bytes.
        screen.showFigures(reinterpret_cast<const std::uint8_t*>(message.data()),
                           static_cast<std::uint8_t>(message.size()));
    }
    // The text on figure line i, all its cells.
    std::string figure(int i) const {
        const fw::LinePlace at = layout.figures[i];
        // Reads the whole line from the figure's start column over as many cells as cellsFrom
        // allows, trailing blanks included.
        return panel.textAt(at.page, at.column, fw::cellsFrom(at.column));
    }
    static std::string padded(std::string text, int cells) {
        // resize pads with spaces when the text is short and cuts it when it is long, so the
        // result always has exactly cells characters.
        text.resize(cells, ' ');
        return text;
    }
    std::string figureLine(int i, const std::string& text) const {
        return padded(text, fw::cellsFrom(layout.figures[i].column));
    }
    // Everything right of a figure line's last whole cell is cleared.
    bool edgeIsBlank(int i) const {
        const fw::LinePlace at = layout.figures[i];
        // The first pixel column after the last whole cell is the start column plus cells times
        // kCellWidth; the page is checked from there to its end.
        return panel.pageIsBlank(at.page, at.column + fw::cellsFrom(at.column) * fw::kCellWidth);
    }

    // A reference to one of the static layouts handed in by the instantiation below, so it
    // outlives every fixture.
    const fw::ScreenLayout& layout;
    PanelModel panel;
    fw::Screen screen;
};

// The protocol's worked example: "Tickerlum" as the program sends it.
const char kTickerlumUpper[] =
    "00 00 00 0E 02 02 FE 02 02 0E 00 00 20 E6 00 00 00 00 80 40 20 20 20 40 E0 00 02 FE"
    "00 00 A0 60 20 00 80 40 20 20 20 40 80 00 00 20 E0 40 20 20 C0 00 00 00 02 FE 00 00 00 00"
    "20 E0 00 00 00 20 E0 00 00 E0 40 20 C0 20 20 C0 00 00 00 00 00 00 00 00 00 00";
const char kTickerlumLower[] =
    "00 00 00 00 20 20 3F 20 20 00 00 20 20 3F 20 20 00 00 0F 10 20 20 20 20 10 00 20 3F"
    "22 03 04 28 30 20 0F 12 22 22 22 22 13 00 00 20 3F 20 00 00 00 00 00 00 20 3F 20 00 00 00"
    "00 1F 20 20 20 10 3F 00 00 3F 00 00 3F 00 00 3F 00 00 00 00 00 00 00 00 00 00";

TEST_P(ScreenTest, ShowsTheNameAsItsBandsCarryIt) {
    const Bytes upper = fromHex(kTickerlumUpper);
    const Bytes lower = fromHex(kTickerlumLower);
    // Only the upper band's size is checked; the lower band is taken from a table of the same
    // length.
    ASSERT_EQ(upper.size(), fw::kBandColumns);
    screen.showBand(0, upper.data());
    screen.showBand(1, lower.data());

    // Column 6 is the T's stem, dark in rows 3 to 15 of the name picture (1 to 13 of the panel
    // lines the bands cover), and nowhere else.
    const int x = layout.name.column + 6;
    // Each page is 8 pixel rows, so the two bands cover 16 rows starting at the name page's top
    // row.
    const int top = layout.name.page * 8;
    for (int row = 0; row < 16; ++row)
        EXPECT_EQ(panel.pixel(x, top + row), row >= 1 && row <= 13) << "row " << row;

    // Every column byte of both bands, and nothing beside them.
    std::mt19937 random(84);
    // The generator's fixed seed makes the random bands the same on every run, so a failure
    // repeats.
    Bytes bands[2] = {Bytes(fw::kBandColumns), Bytes(fw::kBandColumns)};
    for (int band = 0; band < 2; ++band) {
        for (auto& b : bands[band])
            b = static_cast<unsigned char>(random());
        screen.showBand(static_cast<std::uint8_t>(band), bands[band].data());
    }
    for (int band = 0; band < 2; ++band) {
        for (int column = 0; column < fw::kPanelWidth; ++column) {
            const int inBand = column - layout.name.column;
            // A column belongs to the band when it lies in [name column, name column +
            // kBandColumns); every other column on both pages must stay 0.
            const bool inside = inBand >= 0 && inBand < fw::kBandColumns;
            EXPECT_EQ(panel.columnByte(layout.name.page + band, column),
                      inside ? bands[band][inBand] : 0)
                << "band " << band << ", column " << column;
        }
    }
    EXPECT_TRUE(panel.faults().empty());
}

TEST_P(ScreenTest, ShowsShortFiguresAsTheyCame) {
    // Three figures separated by '#'; each line must read back as the value padded with spaces to
    // the line's full width.
    show("13#2.180#2.170#-0.45%#");
    EXPECT_EQ(figure(0), figureLine(0, "2.180"));
    EXPECT_EQ(figure(1), figureLine(1, "2.170"));
    EXPECT_EQ(figure(2), figureLine(2, "-0.45%"));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(edgeIsBlank(i)) << i;
}

TEST_P(ScreenTest, ShowsLabelledFiguresWithTheirLabelsWhereTheyFit) {
    show("13#Prev: 10.25#Open: 10.38#PCT : 1.26 %#");
    // "Prev: 10.25" is 11 characters, so its label survives only when the first line has at least
    // 11 cells; otherwise only the value is expected.
    const bool roomy = fw::cellsFrom(layout.figures[0].column) >= 11;
    EXPECT_EQ(figure(0), figureLine(0, roomy ? "Prev: 10.25" : "10.25")) << panel.picture();
    // The second and third lines are expected to hold their labelled text in both layouts.
    EXPECT_EQ(figure(1), figureLine(1, "Open: 10.38"));
    EXPECT_EQ(figure(2), figureLine(2, "PCT : 1.26 %"));
}

TEST_P(ScreenTest, ClipsALongFigureAtTheRightEdge) {
    const std::string digits = "1234567890123456789012345";
    // Figure 0 is 25 digits, figure 1 is "x", and figure 2 is a label followed by the same 25
    // digits.
    show("13#" + digits + "#x#Note: " + digits + "#");
    const int cells = fw::cellsFrom(layout.figures[0].column);
    EXPECT_EQ(figure(0), digits.substr(0, cells));
    EXPECT_TRUE(edgeIsBlank(0));
    // A label goes first, then what still does not fit.
    EXPECT_EQ(figure(2), digits.substr(0, fw::cellsFrom(layout.figures[2].column)));
    EXPECT_TRUE(panel.faults().empty());
}

TEST_P(ScreenTest, ClearsWhatTheLastFiguresLeft) {
    show("13#Prev: 1234.567#Open: 1234.567#PCT : -10.02 %#");
    show("13#1#");
    EXPECT_EQ(figure(0), figureLine(0, "1"));
    EXPECT_EQ(figure(1), figureLine(1, ""));
    EXPECT_EQ(figure(2), figureLine(2, ""));
    // For each line, everything from six pixel columns past its start to the page end must be
    // blank.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(panel.pageIsBlank(layout.figures[i].page, layout.figures[i].column + 6));
}

TEST_P(ScreenTest, KeepsTheNameAndTheFiguresApart) {
    // Fully dark bands make any figure drawing that strays into the name area visible as a cleared
    // bit.
    const Bytes full(fw::kBandColumns, 0xFF);
    screen.showBand(0, full.data());
    screen.showBand(1, full.data());
    show("13#Prev: 1234.567#Open: 1234.567#PCT : -10.02 %#");
    for (int x = 0; x < fw::kBandColumns; ++x) {
        ASSERT_EQ(panel.columnByte(layout.name.page, layout.name.column + x), 0xFF);
        ASSERT_EQ(panel.columnByte(layout.name.page + 1, layout.name.column + x), 0xFF);
    }
    // Redrawing a band afterwards must leave the figure line intact, which checks the separation
    // in the other direction.
    screen.showBand(0, full.data());
    EXPECT_EQ(figure(1), figureLine(1, "Open: 1234.567"));
}

TEST_P(ScreenTest, ShowsAnyOtherByteAsABox) {
    // The literal is split because a hex escape takes every hex digit that follows it; "\x012"
    // would be a single escape.
    show("13#1\x01"
         "2\xC8#\x7F#");
    EXPECT_EQ(figure(0).substr(0, 4),
              std::string("1") + PanelModel::kBoxCell + "2" + PanelModel::kBoxCell);
    EXPECT_EQ(figure(1).substr(0, 1), std::string(1, PanelModel::kBoxCell));
}

TEST_P(ScreenTest, WipesTheStartPictureWithTheFirstMessage) {
    // The start picture is drawn first; after the first message, every page that holds no figure
    // line must be blank.
    screen.showStartPicture();
    show("13#1#2#3#");
    for (int page = 0; page < layout.pages; ++page) {
        bool figureLine = false;
        for (const fw::LinePlace& at : layout.figures)
            figureLine = figureLine || at.page == page;
        if (!figureLine) {
            EXPECT_TRUE(panel.pageIsBlank(page)) << page << "\n" << panel.picture();
        }
    }
}

// The name function gives the test names "128x64" and "128x32" from each layout's height.
INSTANTIATE_TEST_SUITE_P(BothHeights, ScreenTest,
                         testing::Values(&fw::kLayout128x64, &fw::kLayout128x32),
                         [](const testing::TestParamInfo<const fw::ScreenLayout*>& info) {
                             return "128x" + std::to_string(info.param->height);
                         });

} // namespace
