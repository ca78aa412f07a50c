/*
 * Calculates with numbers held as a sign, a significand of up to 64 bits and an exponent of two.
 * Doubles enter through extended_of without loss; products and differences are formed in u128 and
 * then cut to 64 bits once, by rounded, to nearest with ties to even. Significands are not
 * normalised, so one value can have several forms and comparing fields does not compare values.
 */
#include "pictures/extended_value.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace korvana {
namespace {

// An unsigned 128-bit integer, written out so that every compiler builds it.
struct u128 {
    std::uint64_t high = 0;
    std::uint64_t low = 0;
};

constexpr int significand_bits = 64;

u128 multiply(std::uint64_t a, std::uint64_t b) {
    const std::uint64_t mask = 0xFFFFFFFFu;
    const std::uint64_t a0 = a & mask, a1 = a >> 32, b0 = b & mask, b1 = b >> 32;
    const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    // Three terms below 2^32 cannot overflow 64 bits; what exceeds the lower half is carried into
    // the high word.
    const std::uint64_t middle = (p00 >> 32) + (p01 & mask) + (p10 & mask);
    return {p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32), (middle << 32) | (p00 & mask)};
}

u128 shift_left(const u128& v, int n) {
    // Zero needs its own case, here and in shift_right: the general formula would shift a 64-bit
    // word by 64, which is undefined.
    if (n <= 0)
        return v;
    if (n >= 128)
        return {};
    if (n >= 64)
        return {v.low << (n - 64), 0};
    return {(v.high << n) | (v.low >> (64 - n)), v.low << n};
}

u128 shift_right(const u128& v, int n) {
    if (n <= 0)
        return v;
    if (n >= 128)
        return {};
    if (n >= 64)
        return {0, v.high >> (n - 64)};
    return {v.high >> n, (v.low >> n) | (v.high << (64 - n))};
}

bool operator<(const u128& a, const u128& b) {
    return a.high != b.high ? a.high < b.high : a.low < b.low;
}

bool operator==(const u128& a, const u128& b) {
    return a.high == b.high && a.low == b.low;
}

u128 operator-(const u128& a, const u128& b) {
    return {a.high - b.high - (a.low < b.low ? 1 : 0), a.low - b.low};
}

u128 operator+(const u128& a, const u128& b) {
    // The sum wraps modulo 2^64, and a result below an operand shows the carry.
    const std::uint64_t low = a.low + b.low;
    return {a.high + b.high + (low < b.low ? 1 : 0), low};
}

int bit_length(const u128& v) {
    return v.high != 0 ? 64 + static_cast<int>(std::bit_width(v.high))
                       : static_cast<int>(std::bit_width(v.low));
}

// v / 2^n, rounded to nearest, ties to even.
u128 shift_right_nearest_even(const u128& v, int n) {
    if (n <= 0)
        return v;
    if (n > 128)
        return {}; // below one half
    const u128 quotient = shift_right(v, n);
    const u128 rest = v - shift_left(quotient, n);
    const u128 half = shift_left({0, 1}, n - 1);
    // On a tie only an odd quotient goes up: with n = 2, 10 has quotient 2 and rest 2 and stays 2,
    // while 14 has quotient 3 and rest 2 and becomes 4.
    if (half < rest || (rest == half && (quotient.low & 1) != 0))
        return quotient + u128{0, 1};
    return quotient;
}

// negative x magnitude x 2^exponent, rounded to a 64-bit significand.
extended_value rounded(bool negative, u128 magnitude, int exponent) {
    const int excess = bit_length(magnitude) - significand_bits;
    if (excess > 0) {
        magnitude = shift_right_nearest_even(magnitude, excess);
        exponent += excess;
        if (magnitude.high != 0) { // rounded up to 2^64
            magnitude = shift_right(magnitude, 1);
            ++exponent;
        }
    }
    // Zero is never negative, whatever sign the caller worked out.
    return {negative && magnitude.low != 0, magnitude.low, exponent};
}

std::uint64_t magnitude_of(long long n) {
    // Converted before negating, since the smallest long long has no positive counterpart.
    return n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
}

} // namespace

extended_value extended_of(double value) {
    if (value == 0)
        return {};
    int exponent = 0;
    // The fraction lies in [0.5, 1), so scaling by 2^53 gives an exact integer: 1.5 is 0.75 x 2^1
    // and becomes 0.75 x 2^53 with exponent -52. The value must be finite.
    const double fraction = std::frexp(std::fabs(value), &exponent);
    const int digits = std::numeric_limits<double>::digits;
    return {value < 0, static_cast<std::uint64_t>(std::ldexp(fraction, digits)), exponent - digits};
}

extended_value extended_product(int factor, double value) {
    const extended_value v = extended_of(value);
    return rounded((factor < 0) != v.negative, multiply(magnitude_of(factor), v.significand),
                   v.exponent);
}

extended_value extended_difference(int minuend, const extended_value& value) {
    // Both on the grid of the smaller exponent; in the range of the header
    // each is below 2^127.
    const int exponent = std::min(0, value.exponent);
    const u128 a = shift_left({0, magnitude_of(minuend)}, -exponent);
    const u128 b = shift_left({0, value.significand}, value.exponent - exponent);
    const bool a_negative = minuend < 0;
    const bool b_negative = !value.negative; // subtracted
    // The subtraction is treated as adding the negated value. Equal signs add the magnitudes;
    // otherwise the smaller is taken from the larger, whose sign wins, because u128 cannot go
    // below zero.
    if (a_negative == b_negative)
        return rounded(a_negative, a + b, exponent);
    if (a < b)
        return rounded(b_negative, b - a, exponent);
    return rounded(a_negative, a - b, exponent);
}

extended_value extended_half(extended_value value) {
    // Exact, as the significand is untouched.
    --value.exponent;
    return value;
}

long long nearest_integer(const extended_value& value) {
    using limits = std::numeric_limits<long long>;
    const long long end = value.negative ? limits::min() : limits::max();
    // Kept out of the shift below, which would lose high bits; up to exponent 63 the shifted
    // significand fits in 127 bits.
    if (value.significand != 0 && value.exponent >= 64)
        return end;
    const u128 whole = value.exponent < 0
                           ? shift_right_nearest_even({0, value.significand}, -value.exponent)
                           : shift_left({0, value.significand}, value.exponent);
    const std::uint64_t bound = std::uint64_t{1} << limits::digits; // 2^63
    // Values out of range give the nearest limit. A magnitude of exactly 2^63 ends here too, which
    // for a negative value is the exact result, and the negation below cannot overflow.
    if (whole.high != 0 || whole.low >= bound)
        return end;
    const auto result = static_cast<long long>(whole.low);
    return value.negative ? -result : result;
}

} // namespace korvana
