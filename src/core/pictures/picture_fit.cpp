/*
 * Scales a picture onto a white canvas by copying whole source pixels, without blending.
 * fit_picture takes the rectangle from fit_rect, works out the source column of each target column
 * once, and reuses that list for every row.
 */
#include "pictures/picture_fit.h"
#include "pictures/extended_value.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace korvana {

bool picture_size_ok(int target_width, int target_height) {
    return target_width >= min_target_size && target_width <= max_target_size &&
           target_height >= min_target_size && target_height <= max_target_size;
}

long long round_half_even(double value) {
    using limits = std::numeric_limits<long long>;
    // NaN and the infinities have no nearest integer, so they are settled before the conversion.
    if (std::isnan(value))
        return 0;
    if (std::isinf(value))
        return value < 0 ? limits::min() : limits::max();
    return nearest_integer(extended_of(value));
}

// The smaller scale factor wins, so the other direction gets the white margins. A 400 x 300 source
// on a 200 x 200 canvas has factors 0.5 and 0.667: it becomes 200 x 150 with top 25 and bottom
// 175. A size of zero or less gives the empty rectangle.
fit_rectangle fit_rect(int width, int height, int target_width, int target_height) {
    if (width <= 0 || height <= 0 || target_width <= 0 || target_height <= 0)
        return {};
    const double sx = static_cast<double>(target_width) / width;
    const double sy = static_cast<double>(target_height) / height;
    const bool fills_width = sy >= sx;
    const double s = fills_width ? sx : sy;
    const extended_value scaled_width = extended_product(width, s);
    const extended_value scaled_height = extended_product(height, s);
    long long left = 0;
    long long top = 0;
    if (fills_width)
        top = nearest_integer(extended_half(extended_difference(target_height, scaled_height)));
    else
        left = nearest_integer(extended_half(extended_difference(target_width, scaled_width)));
    const long long w = nearest_integer(scaled_width);
    const long long h = nearest_integer(scaled_height);

    fit_rectangle r;
    r.left = static_cast<int>(std::clamp<long long>(left, 0, target_width));
    r.top = static_cast<int>(std::clamp<long long>(top, 0, target_height));
    // The lower bound r.left keeps width() from going negative, which fit_picture relies on when
    // it sizes its column list.
    r.right = static_cast<int>(std::clamp<long long>(left + w, r.left, target_width));
    r.bottom = static_cast<int>(std::clamp<long long>(top + h, r.top, target_height));
    return r;
}

// Whole-number form of (i + 0.5) * source_count / n, rounded down; n must be positive. With i = 1,
// n = 4 and 10 source pixels, 30 / 8 gives index 3.
int nearest_source(int i, int n, int source_count) {
    const long long index = ((2LL * i + 1) * source_count) / (2LL * n);
    return static_cast<int>(std::min<long long>(index, source_count - 1));
}

picture fit_picture(const picture& source, int target_width, int target_height) {
    picture canvas = white_picture(target_width, target_height);
    const fit_rectangle r = fit_rect(source.width, source.height, target_width, target_height);
    // A very thin source can round to no columns: 1 x 10000 into 50 x 50 is 0.005 wide, so the
    // canvas stays white.
    std::vector<int> columns(static_cast<std::size_t>(r.width()));
    for (int i = 0; i < r.width(); ++i)
        columns[static_cast<std::size_t>(i)] = nearest_source(i, r.width(), source.width);
    for (int j = 0; j < r.height(); ++j) {
        const std::uint8_t* from = source.row(nearest_source(j, r.height(), source.height));
        std::uint8_t* to = canvas.row(r.top + j) + static_cast<std::size_t>(r.left) * 3;
        for (int i = 0; i < r.width(); ++i)
            std::memcpy(to + static_cast<std::size_t>(i) * 3,
                        from + static_cast<std::size_t>(columns[static_cast<std::size_t>(i)]) * 3,
                        3);
    }
    return canvas;
}

} // namespace korvana
