#include "pictures/picture_fit.h"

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

long long round_half_even(long double value) {
    using limits = std::numeric_limits<long long>;
    if (std::isnan(value))
        return 0;
    // 2^63 is exact in every long double; the floor of anything below it and
    // not below -2^63 fits a long long.
    const long double bound = std::ldexp(1.0L, limits::digits);
    const long double below = std::floor(value);
    if (below >= bound)
        return limits::max();
    if (below < -bound)
        return limits::min();
    const long double rest = value - below;
    auto result = static_cast<long long>(below);
    if ((rest > 0.5L || (rest == 0.5L && result % 2 != 0)) && result < limits::max())
        ++result;
    return result;
}

fit_rectangle fit_rect(int width, int height, int target_width, int target_height) {
    if (width <= 0 || height <= 0 || target_width <= 0 || target_height <= 0)
        return {};
    const double sx = static_cast<double>(target_width) / width;
    const double sy = static_cast<double>(target_height) / height;
    const long double s = sy >= sx ? sx : sy;
    long long left = 0;
    long long top = 0;
    if (sy >= sx)
        top = round_half_even((static_cast<long double>(target_height) - height * s) / 2);
    else
        left = round_half_even((static_cast<long double>(target_width) - width * s) / 2);
    const long long w = round_half_even(width * s);
    const long long h = round_half_even(height * s);

    fit_rectangle r;
    r.left = static_cast<int>(std::clamp<long long>(left, 0, target_width));
    r.top = static_cast<int>(std::clamp<long long>(top, 0, target_height));
    r.right = static_cast<int>(std::clamp<long long>(left + w, r.left, target_width));
    r.bottom = static_cast<int>(std::clamp<long long>(top + h, r.top, target_height));
    return r;
}

int nearest_source(int i, int n, int source_count) {
    const long long index = ((2LL * i + 1) * source_count) / (2LL * n);
    return static_cast<int>(std::min<long long>(index, source_count - 1));
}

picture fit_picture(const picture& source, int target_width, int target_height) {
    picture canvas = white_picture(target_width, target_height);
    const fit_rectangle r = fit_rect(source.width, source.height, target_width, target_height);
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
