/*
 * Checks `parseQuoteAnswer` against bodies in the service's layout, where the quoted text holds
 * comma-separated fields. Each `ParseCase` row gives a body, a minimum length, the expected
 * `QuoteOutcome` and the field count `n`, and runs as one named case of a parameterized suite.
 * `typicalAnswer` and `fieldsAnswer` build the bodies. The standalone tests look at field contents
 * and at the 35-slot cap, and check that a reused `QuoteFields` keeps nothing of a longer earlier
 * answer.
 */
#include "QuoteParser.h"

#include "Gbk.h"

#include <QList>
#include <gtest/gtest.h>

namespace {

// A full answer in the service's layout: name, 30 figures, date, time.
QByteArray typicalAnswer(const QByteArray& date = "2012-05-04") {
    // The name and five prices make fields 0 to 5, and the loop adds fields 6 to 30 as "16" to
    // "130". With date and time that gives 6 + 25 + 2 = 33 fields, the count the typical rows
    // expect.
    QByteArray quoted = toGbk(QStringLiteral("包钢股份")) + ",2.180,2.180,2.170,2.190,2.160";
    for (int i = 6; i < 31; ++i)
        quoted += ",1" + QByteArray::number(i);
    // The date lands at index 31 and the time at 32, the second-to-last and last fields.
    return "var q_sh600010=\"" + quoted + "," + date + ",15:00:00\";\n";
}

// Gives exactly `count` fields, with the date second-to-last. For 35 that is index 33, inside the
// slots; for 36 or more it is index 34 or beyond.
QByteArray fieldsAnswer(int count) {
    QList<QByteArray> fields;
    for (int i = 0; i < count - 2; ++i)
        fields << "f" + QByteArray::number(i);
    fields << "2024-03-01"
           << "15:00:00";
    return "var q_x=\"" + fields.join(',') + "\";";
}

struct ParseCase {
    const char* name;
    QByteArray body;
    int minimumLength;
    QuoteOutcome outcome;
    // Field count expected after the parse; 0 for every `TooShort` row.
    int n;
};

// Lets gtest name a failing row by its name instead of dumping its byte body.
void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << c.name;
}

class ParseTable : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseTable, GivesOutcomeAndFieldCount) {
    const ParseCase& c = GetParam();
    QuoteFields fields;
    EXPECT_EQ(parseQuoteAnswer(c.body, c.minimumLength, fields), c.outcome);
    EXPECT_EQ(fields.n, c.n);
}

// The minimum applies to the quoted text. "abcd,efghi" is 10 bytes and passes 10, while
// "abcd,efgh" is 9 and is `TooShort`; "a,2012-05-04,1:00:00" is 20 bytes. Empty pieces between
// commas are dropped. The date is only found as the second-to-last field and must start as
// dddd-dd-dd; trailing text after it is allowed. Only 35 fields are kept, so with 36 fields the
// date falls outside and the outcome is `NoCurrentDate` with n = 35.
const ParseCase kParseCases[] = {
    {"typical", typicalAnswer(), 20, QuoteOutcome::Fields, 33},
    {"exactly10ForAdd", "x=\"abcd,efghi\";", 10, QuoteOutcome::NoCurrentDate, 2},
    {"nineForAdd", "x=\"abcd,efgh\";", 10, QuoteOutcome::TooShort, 0},
    {"exactly20ForRotation", "x=\"a,2012-05-04,1:00:00\";", 20, QuoteOutcome::Fields, 3},
    {"nineteenForRotation", "x=\"a,2012-05-04,1:00:0\";", 20, QuoteOutcome::TooShort, 0},
    {"noQuotes", "var q_sh600010=nothing here at all;", 10, QuoteOutcome::TooShort, 0},
    {"quoteOnlyAtTheEnd", "var q_sh600010=a,2012-05-04,15:00:00;\"", 10, QuoteOutcome::TooShort, 0},
    {"unclosedQuote", "var q_sh600010=\"a,2012-05-04,15:00:00", 10, QuoteOutcome::Fields, 3},
    {"emptyQuotedTextOfUnknownKey", "var q_sh999999=\"\";\n", 10, QuoteOutcome::TooShort, 0},
    // The empty quoted text is no piece: the text after it becomes the quoted text.
    {"emptyQuotedTextThenMore", "x=\"\",2012-05-04,15:00:00\";", 10, QuoteOutcome::Fields, 2},
    {"singleField", "x=\"abcdefghijklmnopqrstuvwxyz\";", 10, QuoteOutcome::NoCurrentDate, 1},
    {"adjacentCommas", "x=\"a,,,b,,2012-05-04,,15:00:00,\";", 10, QuoteOutcome::Fields, 4},
    {"extraFieldAfterTime", "x=\"a,2012-05-04,15:00:00,00\";", 10, QuoteOutcome::NoCurrentDate, 4},
    {"dateLast", "x=\"a,15:00:00,2012-05-04\";", 10, QuoteOutcome::NoCurrentDate, 3},
    {"yearsSince2020", typicalAnswer("2020-01-02"), 20, QuoteOutcome::Fields, 33},
    {"dateWithMoreText", typicalAnswer("2031-12-31 CST"), 20, QuoteOutcome::Fields, 33},
    {"oldStyleThreeBytes", typicalAnswer("201"), 20, QuoteOutcome::NoCurrentDate, 33},
    {"slashes", typicalAnswer("2012/05/04"), 20, QuoteOutcome::NoCurrentDate, 33},
    {"shortMonth", typicalAnswer("2012-5-04"), 20, QuoteOutcome::NoCurrentDate, 33},
    {"noSeparators", typicalAnswer("20120504"), 20, QuoteOutcome::NoCurrentDate, 33},
    {"letters", typicalAnswer("abcd-ef-gh"), 20, QuoteOutcome::NoCurrentDate, 33},
    {"cutShort", typicalAnswer("2012-05-0"), 20, QuoteOutcome::NoCurrentDate, 33},
    {"thirtyFiveFields", fieldsAnswer(35), 20, QuoteOutcome::Fields, 35},
    {"thirtySixFields", fieldsAnswer(36), 20, QuoteOutcome::NoCurrentDate, 35},
    {"fortyFields", fieldsAnswer(40), 20, QuoteOutcome::NoCurrentDate, 35},
};

// Uses each row's name as the test name.
INSTANTIATE_TEST_SUITE_P(Answers, ParseTable, testing::ValuesIn(kParseCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(QuoteParser, FieldsHoldTheAnswerAsBytes) {
    QuoteFields fields;
    ASSERT_EQ(parseQuoteAnswer(typicalAnswer(), 20, fields), QuoteOutcome::Fields);
    EXPECT_EQ(fromGbk(fields.at(0)), QStringLiteral("包钢股份"));
    EXPECT_EQ(fields.at(2), "2.180");
    EXPECT_EQ(fields.at(3), "2.170");
    EXPECT_EQ(fields.at(31), "2012-05-04");
    EXPECT_EQ(fields.at(32), "15:00:00");
    EXPECT_TRUE(fields.at(33).isEmpty());
    // `at` gives an empty field for any index outside 0 to n-1, negative included.
    EXPECT_TRUE(fields.at(-1).isEmpty());
    EXPECT_TRUE(fields.at(1000).isEmpty());
}

// With the empty pieces dropped, "b" moves from piece 3 to index 1 and the date to index 2.
TEST(QuoteParser, AdjacentCommasMoveLaterFieldsDown) {
    QuoteFields fields;
    ASSERT_EQ(parseQuoteAnswer("x=\"a,,,b,,2012-05-04,,15:00:00,\";", 10, fields),
              QuoteOutcome::Fields);
    EXPECT_EQ(fields.at(1), "b");
    EXPECT_EQ(fields.at(2), "2012-05-04");
}

// A parse clears slots past its own count, so 33 fields followed by 3 leave slot 3 onward empty. A
// `TooShort` parse also clears slot 0.
TEST(QuoteParser, AShorterAnswerLeavesNothingOfTheLastOne) {
    QuoteFields fields;
    ASSERT_EQ(parseQuoteAnswer(typicalAnswer(), 20, fields), QuoteOutcome::Fields);
    ASSERT_EQ(parseQuoteAnswer("x=\"a,2012-05-04,15:00:00\";", 10, fields), QuoteOutcome::Fields);
    EXPECT_EQ(fields.n, 3);
    EXPECT_TRUE(fields.slot[3].isEmpty());
    EXPECT_TRUE(fields.slot[20].isEmpty());
    EXPECT_EQ(parseQuoteAnswer("x=\"\";", 10, fields), QuoteOutcome::TooShort);
    EXPECT_TRUE(fields.slot[0].isEmpty());
}

// Fields 35 to 39 are dropped; the date at index 38 goes with them, hence `NoCurrentDate`.
TEST(QuoteParser, MoreFieldsThanSlotsKeepsOnlyTheFirst35) {
    QuoteFields fields;
    ASSERT_EQ(parseQuoteAnswer(fieldsAnswer(40), 20, fields), QuoteOutcome::NoCurrentDate);
    EXPECT_EQ(fields.slot[0], "f0");
    EXPECT_EQ(fields.slot[34], "f34");
}

} // namespace
