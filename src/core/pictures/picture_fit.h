#pragma once
// Fitting a picture into the target size: scaled with its proportions kept so
// that it just fits, centred on white, nearest-neighbour sampled.

#include "pictures/picture.h"

namespace korvana {

// The target sizes a picture can be picked for: 50 to 10000 in each direction.
inline constexpr int min_target_size = 50;
inline constexpr int max_target_size = 10000;
bool picture_size_ok(int target_width, int target_height);

// Source pictures above this many pixels are refused before they are decoded.
inline constexpr long long max_source_pixels = 100'000'000;

// Where the scaled source lies on the canvas; right and bottom exclusive.
struct fit_rectangle {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool operator==(const fit_rectangle&) const = default;
};

// Rounds to the nearest whole number, ties to the even one. Defined for every
// value: beyond the range of long long it gives the nearest end of that range,
// and NaN gives 0.
long long round_half_even(double value);

// The rectangle of a width x height source on a target_width x target_height
// canvas. The scale factors are doubles; the products and differences with
// them are rounded to a 64-bit significand, as x87 extended precision does, on
// every compiler (see extended_value.h).
fit_rectangle fit_rect(int width, int height, int target_width, int target_height);

// The source index that target index i of n takes, for a source of
// source_count (nearest neighbour, pixel centres).
int nearest_source(int i, int n, int source_count);

// The fitted picture: the whole source drawn into fit_rect, white elsewhere.
picture fit_picture(const picture& source, int target_width, int target_height);

} // namespace korvana
