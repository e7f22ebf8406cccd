#include "PercentChange.h"

#include "ChildProcess.h"
#include "Gbk.h"

#include <QTemporaryDir>
#include <clocale>
#include <cstdlib>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace {

struct ChangeCase {
    const char* current;
    const char* previous;
    const char* expected;
};

const ChangeCase kChangeCases[] = {
    {"2.170", "2.180", "-0.45"}, // r = -45.87...
    {"10.38", "10.25", "1.26"},  // r = 126.82...
    {"12.50", "12.50", "0"},
    {"0.000", "5.230", "-100"},
    {"1.004587", "1", "0.45"}, // truncated toward zero, not rounded, both ways
    {"0.995413", "1", "-0.45"},
    {"1.00055", "1", "0.05"}, // k = 5
    {"1.10003", "1", "10"},   // k = 1000: no separator
    {"1.02305", "1", "2.3"},  // k = 230: no trailing zero
    {"0.99995", "1", "0"},    // -0.5 truncates to 0, not "-0"
    {" 2.170 ", "+2.180", "-0.45"},
    {"2.17e0", ".218E1", "-0.45"},
    {"3.", "2", "50"},
    {"214749.36475", "1", "21474836.47"},  // k = 2^31 - 1
    {"-214747.3648", "1", "-21474836.48"}, // k = -2^31
};

void PrintTo(const ChangeCase& c, std::ostream* out) {
    *out << c.current << " over " << c.previous;
}

class ChangeTable : public testing::TestWithParam<ChangeCase> {};

TEST_P(ChangeTable, FormatsTruncatedHundredths) {
    const ChangeCase& c = GetParam();
    EXPECT_EQ(formatPercentChange(c.current, c.previous).toStdString(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Figures, ChangeTable, testing::ValuesIn(kChangeCases));

// Moves of exactly a whole number of hundredths of a per cent at the prices A-shares have (two
// or three decimals, up to four digits before the point), up and down, the limits included:
// exactly 5 % is "5", never 4.99.
const ChangeCase kExactMoves[] = {
    {"2.100", "2.000", "5"},
    {"1.900", "2.000", "-5"},
    {"10.500", "10.000", "5"},
    {"9.500", "10.000", "-5"},
    {"1030.000", "1000.000", "3"},
    {"970.000", "1000.000", "-3"},
    {"101.000", "100.000", "1"},
    {"99.000", "100.000", "-1"},
    {"0.303", "0.300", "1"},
    {"0.297", "0.300", "-1"},
    {"2.200", "2.000", "10"},
    {"1.800", "2.000", "-10"},
    {"17.16", "15.60", "10"}, // limit up and limit down at two decimals
    {"14.04", "15.60", "-10"},
    {"3.36", "3.20", "5"},
    {"3.04", "3.20", "-5"},
    {"1890.00", "1800.00", "5"},
    {"1620.00", "1800.00", "-10"},
    {"8.883", "9.870", "-10"},
    {"11.723", "12.340", "-5"},
    {"12.51", "12.50", "0.08"}, // one tick
    {"4.01", "4.00", "0.25"},
    {"3.99", "4.00", "-0.25"},
    {"1.0001", "1", "0.01"},
    {"0.9999", "1", "-0.01"},
    // Exact however many digits or whatever exponent the figures have.
    {"2.1000000000000000000000000000000000001", "2", "5"},
    {"2.0999999999999999999999999999999999999", "2", "4.99"},
    {"2.1e3", "2000", "5"},
    {"1.05e4000", "1e4000", "5"},
    {"0.95e-4000", "1e-4000", "-5"},
    {"1e-30", "1", "-99.99"}, // a price above zero has not lost all of it
    {"-1e-30", "1", "-100"},
    {"1e-5000", "1", "-100"}, // below the smallest extended value: read as zero
};

INSTANTIATE_TEST_SUITE_P(ExactMoves, ChangeTable, testing::ValuesIn(kExactMoves));

// A previous close of 5002 digits and exactly 1.05 and a hair under 1.05 times it.
TEST(PercentChange, ExactForFiguresOfThousandsOfDigits) {
    const QByteArray previous = "1." + QByteArray(5000, '0') + "1";
    const QByteArray fivePerCentUp = "1.05" + QByteArray(4998, '0') + "105";
    const QByteArray justUnder = "1.05" + QByteArray(4998, '0') + "104";
    EXPECT_EQ(formatPercentChange(fivePerCentUp, previous), "5");
    EXPECT_EQ(formatPercentChange(justUnder, previous), "4.99");
    EXPECT_EQ(formatPercentChange(previous, fivePerCentUp), "-4.76");
}

struct ErrorCase {
    QByteArray current;
    QByteArray previous;
    FigureError::Kind kind;
    const char* message;
};

// Named by its figures, so that each case keeps its name from one build to the next; bytes
// outside printable ASCII as \xNN.
void printFigure(const QByteArray& figure, std::ostream* out) {
    *out << '\'';
    for (const char c : figure) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F)
            *out << c;
        else
            *out << "\\x"
                 << "0123456789ABCDEF"[byte >> 4] << "0123456789ABCDEF"[byte & 15];
    }
    *out << '\'';
}

void PrintTo(const ErrorCase& c, std::ostream* out) {
    printFigure(c.current, out);
    *out << " over ";
    printFigure(c.previous, out);
}

class ChangeErrors : public testing::TestWithParam<ErrorCase> {};

TEST_P(ChangeErrors, ThrowWithText) {
    const ErrorCase& c = GetParam();
    try {
        formatPercentChange(c.current, c.previous);
        FAIL() << "no error for " << c.current.toStdString() << " / " << c.previous.toStdString();
    } catch (const FigureError& error) {
        EXPECT_EQ(error.kind(), c.kind);
        EXPECT_STREQ(error.what(), c.message);
    }
}

using Kind = FigureError::Kind;
const ErrorCase kErrorCases[] = {
    {"", "2.180", Kind::NotANumber, "'' is not a valid floating point value"},
    {"2.170", "  ", Kind::NotANumber, "'  ' is not a valid floating point value"},
    {"abc", "2.180", Kind::NotANumber, "'abc' is not a valid floating point value"},
    {"1,5", "2.180", Kind::NotANumber, "'1,5' is not a valid floating point value"},
    {"2.170", "0x10", Kind::NotANumber, "'0x10' is not a valid floating point value"},
    {"inf", "1", Kind::NotANumber, "'inf' is not a valid floating point value"},
    {"nan", "1", Kind::NotANumber, "'nan' is not a valid floating point value"},
    {"1e", "1", Kind::NotANumber, "'1e' is not a valid floating point value"},
    {"1.2.3", "1", Kind::NotANumber, "'1.2.3' is not a valid floating point value"},
    {"2.17\t", "1", Kind::NotANumber, "'2.17\t' is not a valid floating point value"},
    {".", "1", Kind::NotANumber, "'.' is not a valid floating point value"},
    {"1e5000", "1", Kind::NotANumber, "'1e5000' is not a valid floating point value"},
    {toGbk(QStringLiteral("停牌")), "1", Kind::NotANumber,
     "'停牌' is not a valid floating point value"},
    {"2.170", "0.000", Kind::DivisionByZero, "Floating point division by zero"},
    {"2.170", "-0", Kind::DivisionByZero, "Floating point division by zero"},
    {"2.170", "1e-5000", Kind::DivisionByZero, "Floating point division by zero"},
    {"0", "0.000", Kind::InvalidOperation, "Invalid floating point operation"},
    {"214749.3648", "1", Kind::Overflow, "Floating point overflow"}, // k would be 2^31
    {"-214747.3649", "1", Kind::Overflow, "Floating point overflow"},
    {"1e4000", "1e-4000", Kind::Overflow, "Floating point overflow"}, // quotient is infinite
};

INSTANTIATE_TEST_SUITE_P(Figures, ChangeErrors, testing::ValuesIn(kErrorCases));

// Builds a German locale (decimal comma) from the system's locale sources when none is installed.
class DecimalCommaLocale : public testing::Test {
protected:
    void SetUp() override {
        saved = std::setlocale(LC_NUMERIC, nullptr);
        if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
            return;
        ASSERT_TRUE(dir.isValid());
        const FinishedRun localedef = runToEnd(
            "localedef", {"-i", "de_DE", "-f", "UTF-8", dir.filePath("de_DE.UTF-8")}, 120000);
        if (localedef.exitCode != 0)
            GTEST_SKIP() << "no decimal-comma locale can be made here";
        qputenv("LOCPATH", dir.path().toLocal8Bit());
        if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
            GTEST_SKIP() << "no decimal-comma locale can be made here";
    }
    void TearDown() override {
        std::setlocale(LC_NUMERIC, saved.c_str());
        qunsetenv("LOCPATH");
    }

    std::string saved;
    QTemporaryDir dir;
};

TEST_F(DecimalCommaLocale, FullStopStaysTheSeparator) {
    ASSERT_EQ(std::strtod("0,5", nullptr), 0.5); // the locale is in force
    for (const ChangeCase& c : kChangeCases)
        EXPECT_EQ(formatPercentChange(c.current, c.previous).toStdString(), c.expected);
    EXPECT_THROW(formatPercentChange("1,5", "1"), FigureError);
}

} // namespace
