/*
 * Keeps a natural number as base-10^9 limbs, lowest first. Each operation ends with no zero limb
 * on top, which lets the comparison rank numbers by limb count first.
 */
#include "BigNatural.h"

namespace {

constexpr uint32_t kBase = 1'000'000'000;
constexpr size_t kLimbDigits = 9;

} // namespace

BigNatural::BigNatural(std::string_view digits, size_t zeros) {
    // Whole limbs of zeros go in first: digits "12" with 11 zeros give one zero limb, then "1200"
    // makes one limb, giving 1200 x 10^9.
    limbs_.assign(zeros / kLimbDigits, 0);
    // The digits and the zeros that do not fill a limb, cut into limbs from the right.
    const size_t length = digits.size() + zeros % kLimbDigits;
    for (size_t end = length; end > 0;) {
        const size_t begin = end > kLimbDigits ? end - kLimbDigits : 0;
        uint32_t limb = 0;
        for (size_t i = begin; i < end; ++i)
            limb = limb * 10 + (i < digits.size() ? uint32_t(digits[i] - '0') : 0);
        limbs_.push_back(limb);
        end = begin;
    }
    // Leading zero digits would leave zero limbs on top; "0" ends with no limbs.
    trim();
}

BigNatural& BigNatural::operator+=(const BigNatural& other) {
    if (limbs_.size() < other.limbs_.size())
        limbs_.resize(other.limbs_.size(), 0);
    uint32_t carry = 0;
    for (size_t i = 0; i < limbs_.size(); ++i) {
        // Once other has run out and nothing is carried, the remaining limbs are already right.
        if (carry == 0 && i >= other.limbs_.size())
            break;
        // At most 2 x (10^9 - 1) + 1, which fits in 32 bits.
        const uint32_t sum = limbs_[i] + carry + (i < other.limbs_.size() ? other.limbs_[i] : 0);
        carry = sum >= kBase ? 1 : 0;
        limbs_[i] = sum - carry * kBase;
    }
    if (carry != 0)
        limbs_.push_back(carry);
    return *this;
}

BigNatural& BigNatural::operator-=(const BigNatural& other) {
    uint32_t borrow = 0;
    for (size_t i = 0; i < limbs_.size(); ++i) {
        if (borrow == 0 && i >= other.limbs_.size())
            break;
        const uint32_t taken = borrow + (i < other.limbs_.size() ? other.limbs_[i] : 0);
        borrow = limbs_[i] < taken ? 1 : 0;
        // kBase is added before taken is subtracted, so the unsigned value never wraps: limbs_[i]
        // < 10^9 and taken <= 10^9.
        limbs_[i] = limbs_[i] + borrow * kBase - taken;
    }
    trim();
    return *this;
}

// Comparing limb counts first is valid only because trim keeps no zero limb on top.
std::strong_ordering operator<=>(const BigNatural& a, const BigNatural& b) {
    if (a.limbs_.size() != b.limbs_.size())
        return a.limbs_.size() <=> b.limbs_.size();
    for (size_t i = a.limbs_.size(); i-- > 0;)
        if (a.limbs_[i] != b.limbs_[i])
            return a.limbs_[i] <=> b.limbs_[i];
    return std::strong_ordering::equal;
}

void BigNatural::trim() {
    while (!limbs_.empty() && limbs_.back() == 0)
        limbs_.pop_back();
}
