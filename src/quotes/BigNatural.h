#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// A natural number of any size, with what exact arithmetic on decimal figures needs: made from
// decimal digits, added, subtracted and compared. Work and memory grow with the digits.
class BigNatural {
public:
    BigNatural() = default;
    // The decimal digits followed by zeros zeros.
    BigNatural(std::string_view digits, size_t zeros);

    BigNatural& operator+=(const BigNatural& other);
    // Takes away a number not larger than this one.
    BigNatural& operator-=(const BigNatural& other);

    friend std::strong_ordering operator<=>(const BigNatural& a, const BigNatural& b);
    friend bool operator==(const BigNatural& a, const BigNatural& b) = default;

private:
    void trim();

    // Base 10^9, the lowest limb first, no zero limb on top: zero has none.
    std::vector<uint32_t> limbs_;
};
