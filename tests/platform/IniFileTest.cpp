// The INI reader of the settings file: what each line is, and which lines it cannot read.

#include "IniFile.h"

#include <gtest/gtest.h>
#include <ostream>

namespace {

// One entry flattened with its section's name and the line it was read from, counted from 1; the
// defaulted comparison lets whole lists be compared at once.
struct Line {
    QString section;
    QString key;
    QString value;
    int line;

    bool operator==(const Line&) const = default;
};

// Lets gtest print a Line readably when a comparison fails.
void PrintTo(const Line& line, std::ostream* out) {
    *out << "[" << line.section.toStdString() << "] " << line.key.toStdString() << "=<"
         << line.value.toStdString() << "> on line " << line.line;
}

// Flattens in the order of sections() and their entries, so the expected lists must follow that
// same order.
QList<Line> linesOf(const IniFile& ini) {
    QList<Line> lines;
    for (const IniFile::Section& section : ini.sections())
        for (const IniFile::Entry& entry : section.entries)
            lines << Line{section.name, entry.key, entry.value, entry.line};
    return lines;
}

TEST(IniFile, ReadsSectionsKeysAndValuesAsWritten) {
    const struct {
        const char* name;
        QByteArray text;
        QList<Line> lines;
    } rows[] = {
        {"comments, blank lines and a byte order mark",
         "\xEF\xBB\xBF# my desk display\n\n  ; indented\n[quotes]\n\t# after a tab\n"
         "base = http://h/\n",
         {{"quotes", "base", "http://h/", 6}}},
        {"LF, CR LF and CR, and no line end at the end",
         "[a]\r\nx=1\ry=2\nz=3",
         {{"a", "x", "1", 2}, {"a", "y", "2", 3}, {"a", "z", "3", 4}}},
        {"a value is the rest of its line",
         "[a]\nx = one ; two # three\ny=a=b\nz=\n",
         {{"a", "x", "one ; two # three", 2}, {"a", "y", "a=b", 3}, {"a", "z", "", 4}}},
        {"quotes keep blanks, a backslash takes the next character",
         "[a]\nx=\"  padded ; \"\ny=\"sh600010, sz000001\"\nz=say \\\"hi\\\" \\\\\n",
         {{"a", "x", "  padded ; ", 2},
          {"a", "y", "sh600010, sz000001", 3},
          {"a", "z", "say \"hi\" \\", 4}}},
        {"names keep their case, blanks around them go, a comment may follow",
         "[ Startup ]\nOpen=1\n[startup] ; the desk's\nopen=0\n",
         {{"Startup", "Open", "1", 2}, {"startup", "open", "0", 4}}},
        {"keys before the first section",
         "lonely=1\n[a]\nx=2\n",
         {{"", "lonely", "1", 1}, {"a", "x", "2", 3}}},
        {"UTF-8", "[名]\n股票=宋体\n", {{"名", "股票", "宋体", 2}}},
        {"nothing", "", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const IniFile ini(row.text);
        EXPECT_EQ(ini.badLine(), 0);
        EXPECT_EQ(linesOf(ini), row.lines);
        EXPECT_TRUE(ini.repeats().isEmpty());
    }
}

// A key keeps the place of its first line and the value of its last; a section given twice
// is one section.
TEST(IniFile, AKeyGivenAgainKeepsItsPlaceAndTakesTheLastValue) {
    const IniFile ini("[a]\nx=1\ny=2\n[b]\nx=3\n[a]\nx=4\nx=5\n");
    EXPECT_EQ(linesOf(ini),
              QList<Line>({{"a", "x", "5", 8}, {"a", "y", "2", 3}, {"b", "x", "3", 5}}));
    ASSERT_EQ(ini.repeats().size(), 2);
    EXPECT_EQ(ini.repeats()[0].section, "a");
    EXPECT_EQ(ini.repeats()[0].key, "x");
    EXPECT_EQ(ini.repeats()[0].earlierLine, 2);
    EXPECT_EQ(ini.repeats()[0].line, 7);
    EXPECT_EQ(ini.repeats()[1].earlierLine, 7);
    EXPECT_EQ(ini.repeats()[1].line, 8);
}

TEST(IniFile, StopsAtTheFirstLineItCannotRead) {
    const struct {
        QByteArray text;
        int badLine;
    } rows[] = {
        {"[a\nx=1\n", 1},
        {"[a] b\n", 1},
        {"[]\n", 1},
        {"[a]\nx\n", 2},
        {"[a]\n = 1\n", 2},
        {"[a]\nx=\"open\ny=2\n", 2},
        {"# fine\r\n[a]\r\nx=1\r\njust words\r\nnever=read\r\n", 4},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text.toStdString());
        EXPECT_EQ(IniFile(row.text).badLine(), row.badLine);
    }
}

} // namespace
