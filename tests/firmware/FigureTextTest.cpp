/*
 * Checks the two steps that turn a figure text into what the panel shows. figureText picks one of
 * the three '#'-separated figures after the message prefix. shownText fits a figure into a number
 * of character cells, dropping its label first and then cutting off what is still too long.
 */
#include "FigureText.h"

#include "DisplayProtocol.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// A TextRun is a pointer and a length. The bytes it points to live in the caller's string, so the
// string is built while that string still exists.
std::string str(fw::TextRun run) {
    return std::string(reinterpret_cast<const char*>(run.data), run.length);
}

// The message length is passed as a single byte, so these tests keep their messages under 256
// characters.
std::string figure(const std::string& message, int index) {
    return str(fw::figureText(reinterpret_cast<const std::uint8_t*>(message.data()),
                              static_cast<std::uint8_t>(message.size()),
                              static_cast<std::uint8_t>(index)));
}

std::string shown(const std::string& text, int cells) {
    return str(fw::shownText(fw::TextRun{reinterpret_cast<const std::uint8_t*>(text.data()),
                                         static_cast<std::uint8_t>(text.size())},
                             static_cast<std::uint8_t>(cells)));
}

TEST(FigureText, TakesTheFiguresBetweenTheMarks) {
    struct Row {
        const char* message;
        const char* figures[3];
    };
    const Row rows[] = {
        {"13#Prev: 10.25#Open: 10.38#PCT : 1.26 %#",
         {"Prev: 10.25", "Open: 10.38", "PCT : 1.26 %"}},
        {"13#2.180#2.170#-0.45%#", {"2.180", "2.170", "-0.45%"}},
        // A missing last '#' still ends the figure; missing figures are empty.
        {"13#2.180#2.170", {"2.180", "2.170", ""}},
        {"13#2.180#", {"2.180", "", ""}},
        {"13#", {"", "", ""}},
        {"13####", {"", "", ""}},
        // What follows the third figure is not shown.
        {"13#1#2#3#4#5", {"1", "2", "3"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.message);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(figure(row.message, i), row.figures[i]);
    }
}

TEST(FigureText, DropsTheLabelOnlyWhereTheFigureDoesNotFit) {
    struct Row {
        const char* text;
        int cells;
        const char* shown;
    };
    // "Prev: 10.25" is 11 characters, so it fits 11 cells whole. In 10 cells the label goes,
    // leaving "10.25". "Prev: 1234.567" is still too long for 7 cells after the label goes, so it
    // is cut to "1234.56".
    const Row rows[] = {
        {"Prev: 10.25", 11, "Prev: 10.25"},
        {"Prev: 10.25", 10, "10.25"},
        {"Prev: 1234.567", 7, "1234.56"},
        {"PCT : -0.45 %", 7, "-0.45 %"},
        {"2.180", 7, "2.180"},
        {"123456789", 7, "1234567"},
        // A label with nothing behind it is kept, cut off.
        {"Label:        ", 7, "Label: "},
        {"", 7, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(shown(row.text, row.cells), row.shown);
    }
    // The program's own labels all go.
    for (const char* label : {kPreviousCloseLabel, kCurrentPriceLabel, kPercentChangeLabel})
        EXPECT_EQ(shown(std::string(label) + "10.25", 7), "10.25") << label;
}

} // namespace
