/*
 * Checks that parsing decimal text yields the sign, the significant digits and the power of ten
 * exactly, with leading and trailing zeros moved into the exponent. Anything outside plain decimal
 * notation gives no value, and zero is recognised in every spelling.
 */
#include "DecimalFigure.h"

#include <gtest/gtest.h>

namespace {

TEST(DecimalFigure, HoldsDigitsAndPowerOfTenExactly) {
    // For "-0.00120e3" the fraction gives 120 × 10^-5, the exponent makes it 120 × 10^-2, and
    // dropping the trailing zero leaves 12 × 10^-1.
    const struct {
        const char* text;
        bool negative;
        const char* digits;
        int64_t exponent;
    } rows[] = {
        {"2.170", false, "217", -2},
        {"2180", false, "218", 1},
        {"-0.00120e3", true, "12", -1},
        {"+.5", false, "5", -1},
        {"3.", false, "3", 0},
        {"1.05E-4000", false, "105", -4002},
        {"1e0000000000000000000000005", false, "1", 5},
        {"1e99999999999999999999", false, "1", 1'000'000'000'000'000}, // held there
        {"007.0700", false, "707", -2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        const std::optional<DecimalFigure> figure = DecimalFigure::parse(row.text);
        ASSERT_TRUE(figure.has_value());
        EXPECT_EQ(figure->isNegative(), row.negative);
        EXPECT_EQ(figure->digits(), row.digits);
        EXPECT_EQ(figure->exponent(), row.exponent);
        EXPECT_FALSE(figure->isZero());
    }
    // Both expected magnitudes equal exponent plus digit count minus one, the power of ten of the
    // leading digit: 0.0099 is 99 × 10^-4, so -4 + 2 - 1 = -3.
    EXPECT_EQ(DecimalFigure::parse("2.170")->magnitude(), 0);
    EXPECT_EQ(DecimalFigure::parse("0.0099")->magnitude(), -3);
}

TEST(DecimalFigure, ZeroHasNoDigits) {
    // Zero parses whatever its sign, exponent or number of zeros, and is told apart by isZero
    // rather than by its digits.
    for (const char* text : {"0", "-0", "0.000", ".0e5", "000e-3"}) {
        SCOPED_TRACE(text);
        const std::optional<DecimalFigure> figure = DecimalFigure::parse(text);
        ASSERT_TRUE(figure.has_value());
        EXPECT_TRUE(figure->isZero());
    }
}

TEST(DecimalFigure, TakesNothingButTheDecimalForm) {
    // Surrounding spaces, commas, hex, inf and nan, a fractional exponent or an exponent without
    // digits all give an empty optional rather than a partial parse.
    for (const char* text : {"", ".", "+", "-.", "e5", "1e", "1e+", "1.2.3", " 1", "1 ", "1,5",
                             "0x10", "inf", "nan", "1e5.0", "--1", "1d"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(DecimalFigure::parse(text).has_value());
    }
}

} // namespace
