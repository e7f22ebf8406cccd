/*
 * Checks a natural-number type built from a digit string plus a count of trailing zeros. Its
 * addition, subtraction and ordering must stay exact when carries and borrows cross its 10^9
 * limbs. Each expected value comes from the same string constructor through number(), so both
 * sides of a comparison are built alike.
 */
#include "BigNatural.h"

#include <gtest/gtest.h>

namespace {

// A count of zero makes the string the whole value, so the other tests can write numbers plainly.
BigNatural number(std::string_view digits) {
    return BigNatural(digits, 0);
}

TEST(BigNatural, TrailingZerosMayBeGivenAsACount) {
    EXPECT_EQ(BigNatural("12", 10), number("120000000000"));
    EXPECT_EQ(BigNatural("1", 9), number("1000000000"));
    EXPECT_EQ(BigNatural("5", 18), number("5000000000000000000"));
    EXPECT_EQ(BigNatural("123456789", 1), number("1234567890"));
    EXPECT_EQ(BigNatural("000123", 0), number("123"));
    // Leading zeros are dropped, and an empty or all-zero digit string is zero whatever the count,
    // equal to a default-constructed value.
    EXPECT_EQ(BigNatural("", 5), BigNatural());
    EXPECT_EQ(BigNatural("000", 20), BigNatural());
}

// Sums whose carries run across the 10^9 limbs, and the differences back.
TEST(BigNatural, AddsAndSubtractsAcrossLimbs) {
    const struct {
        const char* a;
        const char* b;
        const char* sum;
    } rows[] = {
        {"999999999", "1", "1000000000"},
        {"999999999999999999999999999", "1", "1000000000000000000000000000"},
        {"123456789123456789", "876543210876543211", "1000000000000000000"},
        {"1000000000000000000", "999999999", "1000000000999999999"},
        {"0", "123", "123"},
        {"0", "0", "0"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.a) + " + " + row.b);
        const BigNatural a = number(row.a), b = number(row.b), sum = number(row.sum);
        // Each row is added both ways round and undone by subtraction; in the first row, 999999999
        // + 1 carries out of the low limb and makes a second limb.
        EXPECT_EQ(BigNatural(a) += b, sum);
        EXPECT_EQ(BigNatural(b) += a, sum);
        EXPECT_EQ(BigNatural(sum) -= a, b);
        EXPECT_EQ(BigNatural(sum) -= b, a);
        EXPECT_EQ(BigNatural(sum) -= sum, BigNatural());
        EXPECT_LE(a, sum);
        // a equals sum only when b is zero, so the last row, 0 + 0, checks that a < sum is then
        // false.
        EXPECT_EQ(a < sum, b != BigNatural());
    }
}

TEST(BigNatural, OrdersByValue) {
    EXPECT_LT(number("999999999"), number("1000000000"));
    EXPECT_LT(number("1000000000"), number("1000000001"));
    EXPECT_GT(number("2000000000"), number("1999999999"));
    EXPECT_LT(BigNatural(), number("1"));
    EXPECT_EQ(number("1000000000") <=> BigNatural("1", 9), std::strong_ordering::equal);
}

} // namespace
