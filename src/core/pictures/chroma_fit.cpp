#include "pictures/chroma_fit.h"

#include <algorithm>

namespace korvana {

namespace {

// One direction of the upsampling: full sample i is 3/4 of half sample i / 2
// and 1/4 of its neighbour towards i (the edge sample repeated beyond the
// ends). The normal equations of the least-squares fit through it are
// tridiagonal; their elimination factors depend on the length only. Weights
// are taken 4 times, so the matrix is 16 times the system's.
class line_fit {
public:
    struct tap {
        int own;
        int other;
        double own_weight; // 3, or 4 where the neighbour is the sample itself
    };

    explicit line_fit(int full) : half_((full + 1) / 2) {
        const std::size_t n = static_cast<std::size_t>(half_);
        std::vector<double> diagonal(n, 0.0);
        upper_.assign(n, 0.0);
        for (int i = 0; i < full; ++i) {
            const int own = i / 2;
            const int other = std::clamp(i % 2 == 0 ? own - 1 : own + 1, 0, half_ - 1);
            taps_.push_back({own, other, other == own ? 4.0 : 3.0});
            diagonal[own] += taps_.back().own_weight * taps_.back().own_weight;
            if (other != own) {
                diagonal[other] += 1;
                upper_[std::min(own, other)] += 3;
            }
        }
        factor_.resize(n);
        inverse_.resize(n);
        for (std::size_t k = 0; k < n; ++k) {
            const double pivot = diagonal[k] - (k > 0 ? upper_[k - 1] * factor_[k - 1] : 0);
            inverse_[k] = 1 / pivot;
            factor_[k] = upper_[k] * inverse_[k];
        }
    }

    int half() const { return half_; }
    const std::vector<tap>& taps() const { return taps_; }

    // The right-hand sides of one line of full samples, `stride` apart in
    // `to`: each half sample's weighted full samples.
    void gather(const double* from, double* to, std::size_t stride) const {
        const int full = static_cast<int>(taps_.size());
        const int last_inner = (full - 3) / 2; // 2k + 2 still inside
        for (int k = 1; k <= last_inner; ++k)
            to[static_cast<std::size_t>(k) * stride] =
                3 * (from[2 * k] + from[2 * k + 1]) + from[2 * k - 1] + from[2 * k + 2];
        for (int k = 0; k < half_; k = k == 0 && last_inner >= 1 ? last_inner + 1 : k + 1) {
            double sum = 0;
            for (int i = std::max(0, 2 * k - 1); i <= std::min(full - 1, 2 * k + 2); ++i) {
                const tap& t = taps_[static_cast<std::size_t>(i)];
                sum += t.own == k ? t.own_weight * from[i] : t.other == k ? from[i] : 0;
            }
            to[static_cast<std::size_t>(k) * stride] = sum;
        }
    }

    // Solves the equations for `count` lines at once: `values` holds half()
    // rows of `count` right-hand sides (the full samples gathered through the
    // taps) and gets the fitted half samples.
    void solve(double* values, std::size_t count) const {
        auto row = [&](int k) { return values + static_cast<std::size_t>(k) * count; };
        for (std::size_t j = 0; j < count; ++j)
            row(0)[j] *= inverse_[0];
        for (int k = 1; k < half_; ++k) {
            double* to = row(k);
            const double* before = row(k - 1);
            const double a = upper_[k - 1], inverse = inverse_[k];
            for (std::size_t j = 0; j < count; ++j)
                to[j] = (to[j] - a * before[j]) * inverse;
        }
        for (int k = half_ - 2; k >= 0; --k) {
            double* to = row(k);
            const double* after = row(k + 1);
            const double f = factor_[k];
            for (std::size_t j = 0; j < count; ++j)
                to[j] -= f * after[j];
        }
        // The weights were taken 4 times, the matrix 16 times.
        for (std::size_t j = 0; j < count * static_cast<std::size_t>(half_); ++j)
            values[j] *= 4;
    }

private:
    int half_;
    std::vector<tap> taps_;
    std::vector<double> upper_, factor_, inverse_;
};
constexpr int fraction_bits = 16;
constexpr long fix(double v) {
    return static_cast<long>(v * (1L << fraction_bits) + 0.5);
}
constexpr long one_half = 1L << (fraction_bits - 1);

std::uint8_t to_sample(double v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0) + 0.5);
}

// A chrominance of the library's conversion, before its rounding: the
// weights of red, green and blue in units of 1 / 65536, plus 128.
struct chroma_weights {
    long red, green, blue;
};
constexpr chroma_weights blue_difference{-fix(0.16874), -fix(0.33126), fix(0.5)};
constexpr chroma_weights red_difference{fix(0.5), -fix(0.41869), -fix(0.08131)};

// The chroma plane of the picture fitted, padded to the plane's size by
// repeating its last sample: each row fitted (in groups, side by side), then
// all columns at once.
std::vector<std::uint8_t> fitted_plane(const picture& p, chroma_weights weights, int plane_width,
                                       int plane_height) {
    const int w = p.width, h = p.height;
    const line_fit across(w), down(h);
    const std::size_t n = static_cast<std::size_t>(across.half());
    const int m = down.half();
    constexpr int group = 8;
    constexpr double unit = 1.0 / (1L << fraction_bits);
    std::vector<double> rows(static_cast<std::size_t>(h) * n), block(n * group),
        line(static_cast<std::size_t>(w));
    for (int first = 0; first < h; first += group) {
        const int count = std::min(group, h - first);
        std::fill(block.begin(), block.end(), 0.0);
        for (int r = 0; r < count; ++r) {
            const std::uint8_t* px = p.row(first + r);
            for (int x = 0; x < w; ++x, px += 3)
                line[static_cast<std::size_t>(x)] =
                    static_cast<double>(weights.red * px[0] + weights.green * px[1] +
                                        weights.blue * px[2]) *
                        unit +
                    128;
            across.gather(line.data(), block.data() + r, group);
        }
        across.solve(block.data(), group);
        for (int r = 0; r < count; ++r)
            for (std::size_t k = 0; k < n; ++k)
                rows[static_cast<std::size_t>(first + r) * n + k] = block[k * group + r];
    }
    std::vector<double> fitted(static_cast<std::size_t>(m) * n, 0.0);
    for (int i = 0; i < h; ++i) {
        const line_fit::tap& t = down.taps()[static_cast<std::size_t>(i)];
        const double* from = rows.data() + static_cast<std::size_t>(i) * n;
        double* own = fitted.data() + static_cast<std::size_t>(t.own) * n;
        double* other = fitted.data() + static_cast<std::size_t>(t.other) * n;
        for (std::size_t k = 0; k < n; ++k)
            own[k] += t.own_weight * from[k];
        if (t.other != t.own)
            for (std::size_t k = 0; k < n; ++k)
                other[k] += from[k];
    }
    down.solve(fitted.data(), n);
    std::vector<std::uint8_t> plane(static_cast<std::size_t>(plane_width) * plane_height);
    for (int j = 0; j < plane_height; ++j) {
        const double* from = fitted.data() + static_cast<std::size_t>(std::min(j, m - 1)) * n;
        std::uint8_t* to = plane.data() + static_cast<std::size_t>(j) * plane_width;
        for (int k = 0; k < plane_width; ++k)
            to[k] = to_sample(from[std::min(static_cast<std::size_t>(k), n - 1)]);
    }
    return plane;
}

// How the decoder turns chrominance into offsets of red, green and blue from
// the luminance (libjpeg's tables).
struct colour_tables {
    int red[256], blue[256];
    long green_of_cb[256], green_of_cr[256];
    colour_tables() {
        for (int i = 0; i < 256; ++i) {
            const long x = i - 128;
            red[i] = static_cast<int>((fix(1.40200) * x + one_half) >> fraction_bits);
            blue[i] = static_cast<int>((fix(1.77200) * x + one_half) >> fraction_bits);
            green_of_cb[i] = -fix(0.34414) * x + one_half;
            green_of_cr[i] = -fix(0.71414) * x;
        }
    }
};

int squared_error(int y, const int* offset, const std::uint8_t* target) {
    int sum = 0;
    for (int c = 0; c < 3; ++c) {
        const int e = std::clamp(y + offset[c], 0, 255) - target[c];
        sum += e * e;
    }
    return sum;
}

// A luminance that brings the pixel near `target` with the colour offsets:
// the mean of what each colour asks (the least-squares choice while no colour
// is clipped); where a colour is clipped there, the best of the mean, its
// neighbours and what each colour asks alone.
std::uint8_t best_luma(const int* offset, const std::uint8_t* target) {
    const int asked[3] = {target[0] - offset[0], target[1] - offset[1], target[2] - offset[2]};
    const int sum = asked[0] + asked[1] + asked[2];
    const int mean = std::clamp((sum >= 0 ? sum + 1 : sum - 1) / 3, 0, 255);
    const int low = mean + std::min({offset[0], offset[1], offset[2]});
    const int high = mean + std::max({offset[0], offset[1], offset[2]});
    if (low >= 0 && high <= 255)
        return static_cast<std::uint8_t>(mean);
    int best = mean, best_error = squared_error(mean, offset, target);
    for (const int y : {mean - 1, mean + 1, asked[0], asked[1], asked[2]}) {
        const int e = squared_error(std::clamp(y, 0, 255), offset, target);
        if (e < best_error) {
            best = std::clamp(y, 0, 255);
            best_error = e;
        }
    }
    return static_cast<std::uint8_t>(best);
}

} // namespace

std::vector<std::uint8_t> upsampled_chroma(const std::vector<std::uint8_t>& plane, int chroma_width,
                                           int used_width, int used_height, int width, int height) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * height);
    std::vector<int> sums(static_cast<std::size_t>(used_width));
    for (int y = 0; y < height; ++y) {
        const int own = y / 2;
        const int other = std::clamp(y % 2 == 0 ? own - 1 : own + 1, 0, used_height - 1);
        for (int k = 0; k < used_width; ++k)
            sums[k] = 3 * plane[static_cast<std::size_t>(own) * chroma_width + k] +
                      plane[static_cast<std::size_t>(other) * chroma_width + k];
        std::uint8_t* row = out.data() + static_cast<std::size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            const int k = x / 2;
            int value;
            if (x % 2 == 0)
                value = k == 0 ? (sums[k] * 4 + 8) >> 4 : (sums[k] * 3 + sums[k - 1] + 8) >> 4;
            else
                value = k == used_width - 1 ? (sums[k] * 4 + 7) >> 4
                                            : (sums[k] * 3 + sums[k + 1] + 7) >> 4;
            row[x] = static_cast<std::uint8_t>(value);
        }
    }
    return out;
}

ycc_planes fitted_ycc_planes(const picture& p) {
    const int w = p.width, h = p.height;
    ycc_planes planes;
    planes.width = (w + 15) / 16 * 16;
    planes.height = (h + 15) / 16 * 16;
    const int cw = planes.chroma_width(), ch = planes.chroma_height();
    planes.cb = fitted_plane(p, blue_difference, cw, ch);
    planes.cr = fitted_plane(p, red_difference, cw, ch);

    const int used_width = (w + 1) / 2, used_height = (h + 1) / 2;
    const std::vector<std::uint8_t> shown_cb =
        upsampled_chroma(planes.cb, cw, used_width, used_height, w, h);
    const std::vector<std::uint8_t> shown_cr =
        upsampled_chroma(planes.cr, cw, used_width, used_height, w, h);
    static const colour_tables tables;
    std::vector<std::uint8_t> luma(static_cast<std::size_t>(w) * h);
    for (std::size_t i = 0; i < luma.size(); ++i) {
        const int b = shown_cb[i], r = shown_cr[i];
        const int offset[3] = {
            tables.red[r],
            static_cast<int>((tables.green_of_cb[b] + tables.green_of_cr[r]) >> fraction_bits),
            tables.blue[b]};
        luma[i] = best_luma(offset, &p.pixels[i * 3]);
    }
    planes.y.resize(static_cast<std::size_t>(planes.width) * planes.height);
    for (int y = 0; y < planes.height; ++y) {
        const std::uint8_t* from = luma.data() + static_cast<std::size_t>(std::min(y, h - 1)) * w;
        std::uint8_t* to = planes.y.data() + static_cast<std::size_t>(y) * planes.width;
        std::copy_n(from, w, to);
        std::fill(to + w, to + planes.width, from[w - 1]);
    }
    return planes;
}

} // namespace korvana
