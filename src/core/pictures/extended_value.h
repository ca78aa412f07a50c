#pragma once
// Numbers as x87 extended precision holds them (a 64-bit significand), computed
// exactly with integers, so that a result does not depend on what the compiler
// makes of long double. Every rounding is to nearest, ties to even.

#include <cstdint>

namespace korvana {

// The value (negative ? -1 : 1) x significand x 2^exponent.
struct extended_value {
    bool negative = false;
    std::uint64_t significand = 0;
    int exponent = 0;
};

// A finite double, exactly.
extended_value extended_of(double value);

// factor x value, rounded to a 64-bit significand; value is finite.
extended_value extended_product(int factor, double value);

// minuend - value, rounded to a 64-bit significand. Exact before the rounding
// while value.exponent lies in -96..63, as for any int times a double from
// 2^-32 to 2^31 (such as the ratio of two ints).
extended_value extended_difference(int minuend, const extended_value& value);

// value / 2, exactly.
extended_value extended_half(extended_value value);

// The nearest whole number, ties to the even one; beyond the range of long
// long the nearest end of that range.
long long nearest_integer(const extended_value& value);

} // namespace korvana
