#include "pictures/chroma_fit.h"

#include "pictures/ycc_decoding.h"

#include <algorithm>
#include <array>

namespace korvana {

namespace {

// One direction of the upsampling: full sample i is 3/4 of half sample i / 2
// and 1/4 of its neighbour towards i (the edge sample repeated beyond the
// ends). The normal equations of the least-squares fit through it are
// tridiagonal; their elimination factors depend on the length only. Weights
// are taken 4 times, so the matrix is 16 times the system's. Single
// precision, in the same order of operations everywhere.
class line_fit {
public:
    explicit line_fit(int full) : full_(full), half_((full + 1) / 2) {
        const std::size_t n = static_cast<std::size_t>(half_);
        std::vector<float> diagonal(n, 0.0f);
        upper_.assign(n, 0.0f);
        weights_.assign(n, {0, 0, 0, 0});
        for (int i = 0; i < full; ++i) {
            const int own = i / 2;
            const int other = std::clamp(i % 2 == 0 ? own - 1 : own + 1, 0, half_ - 1);
            const float own_weight = other == own ? 4.0f : 3.0f;
            diagonal[own] += own_weight * own_weight;
            weights_[own][i - (2 * own - 1)] = own_weight;
            if (other != own) {
                diagonal[other] += 1;
                upper_[std::min(own, other)] += 3;
                weights_[other][i - (2 * other - 1)] = 1;
            }
        }
        factor_.resize(n);
        inverse_.resize(n);
        for (std::size_t k = 0; k < n; ++k) {
            const float pivot = diagonal[k] - (k > 0 ? upper_[k - 1] * factor_[k - 1] : 0.0f);
            inverse_[k] = 1 / pivot;
            factor_[k] = upper_[k] * inverse_[k];
        }
    }

    int half() const { return half_; }

    // The right-hand sides of a line of full samples, `stride` apart in `to`.
    void gather(const float* from, float* to, std::size_t stride) const {
        const int last_inner = (full_ - 3) / 2; // the last k whose 2k + 2 is inside
        for (int k = 1; k <= last_inner; ++k)
            to[static_cast<std::size_t>(k) * stride] =
                3 * (from[2 * k] + from[2 * k + 1]) + (from[2 * k - 1] + from[2 * k + 2]);
        for (int k = 0; k < half_; k = k == 0 ? std::max(1, last_inner + 1) : k + 1) {
            float sum = 0;
            for (int t = 0; t < 4; ++t)
                sum += weights_[static_cast<std::size_t>(k)][t] * from[source(k, t)];
            to[static_cast<std::size_t>(k) * stride] = sum;
        }
    }

    // The same for lines of `count` samples side by side, full line i at
    // from + i * count.
    void gather_lines(const float* from, float* to, std::size_t count) const {
        for (int k = 0; k < half_; ++k) {
            float* out = to + static_cast<std::size_t>(k) * count;
            const auto& w = weights_[static_cast<std::size_t>(k)];
            const float* a = from + source(k, 0) * count;
            const float* b = from + source(k, 1) * count;
            const float* c = from + source(k, 2) * count;
            const float* d = from + source(k, 3) * count;
            for (std::size_t j = 0; j < count; ++j)
                out[j] = ((w[0] * a[j] + w[1] * b[j]) + w[2] * c[j]) + w[3] * d[j];
        }
    }

    // Solves the equations for `count` lines at once: `values` holds half()
    // rows of `count` right-hand sides and gets the fitted half samples.
    void solve(float* values, std::size_t count) const {
        auto row = [&](int k) { return values + static_cast<std::size_t>(k) * count; };
        for (std::size_t j = 0; j < count; ++j)
            row(0)[j] *= inverse_[0];
        for (int k = 1; k < half_; ++k) {
            float* to = row(k);
            const float* before = row(k - 1);
            const float a = upper_[k - 1], inverse = inverse_[k];
            for (std::size_t j = 0; j < count; ++j)
                to[j] = (to[j] - a * before[j]) * inverse;
        }
        // Back substitution, each row taken 4 times: the weights were taken 4
        // times, the matrix 16 times.
        float* last = row(half_ - 1);
        for (std::size_t j = 0; j < count; ++j)
            last[j] *= 4;
        for (int k = half_ - 2; k >= 0; --k) {
            float* to = row(k);
            const float* after = row(k + 1);
            const float f = factor_[k];
            for (std::size_t j = 0; j < count; ++j)
                to[j] = 4 * to[j] - f * after[j];
        }
    }

private:
    // Full sample t of the four that half sample k may take (2k - 1 to
    // 2k + 2), kept inside the line where its weight is 0.
    std::size_t source(int k, int t) const {
        return static_cast<std::size_t>(std::clamp(2 * k - 1 + t, 0, full_ - 1));
    }

    int full_;
    int half_;
    std::vector<std::array<float, 4>> weights_;
    std::vector<float> upper_, factor_, inverse_;
};

using ycc::fix;
using ycc::fraction_bits;

std::uint8_t to_sample(float v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f) + 0.5f);
}

// A chrominance of the library's conversion, before its rounding: the
// weights of red, green and blue in units of 1 / 65536, plus 128.
struct chroma_weights {
    int red, green, blue;
};
constexpr chroma_weights blue_difference{
    -static_cast<int>(fix(0.16874)), -static_cast<int>(fix(0.33126)), static_cast<int>(fix(0.5))};
constexpr chroma_weights red_difference{static_cast<int>(fix(0.5)), -static_cast<int>(fix(0.41869)),
                                        -static_cast<int>(fix(0.08131))};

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
    constexpr float unit = 1.0f / (1 << fraction_bits);
    std::vector<float> rows(static_cast<std::size_t>(h) * n), block(n * group),
        line(static_cast<std::size_t>(w));
    for (int first = 0; first < h; first += group) {
        const int count = std::min(group, h - first);
        for (int r = 0; r < group; ++r) {
            const std::uint8_t* px = p.row(first + std::min(r, count - 1));
            for (int x = 0; x < w; ++x, px += 3)
                line[static_cast<std::size_t>(x)] =
                    static_cast<float>(weights.red * px[0] + weights.green * px[1] +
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
    std::vector<float> fitted(static_cast<std::size_t>(m) * n);
    down.gather_lines(rows.data(), fitted.data(), n);
    down.solve(fitted.data(), n);
    std::vector<std::uint8_t> plane(static_cast<std::size_t>(plane_width) * plane_height);
    for (int j = 0; j < plane_height; ++j) {
        const float* from = fitted.data() + static_cast<std::size_t>(std::min(j, m - 1)) * n;
        std::uint8_t* to = plane.data() + static_cast<std::size_t>(j) * plane_width;
        for (int k = 0; k < plane_width; ++k)
            to[k] = to_sample(from[std::min(static_cast<std::size_t>(k), n - 1)]);
    }
    return plane;
}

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
            sums[k] = ycc::column_sum(plane[static_cast<std::size_t>(own) * chroma_width + k],
                                      plane[static_cast<std::size_t>(other) * chroma_width + k]);
        // Pairs of output samples, the library's edge cases at both ends.
        std::uint8_t* row = out.data() + static_cast<std::size_t>(y) * width;
        auto pair = [&](int k, int left, int right) {
            const int x = 2 * k;
            row[x] = ycc::h2v2_even(sums[k], left);
            if (x + 1 < width)
                row[x + 1] = ycc::h2v2_odd(sums[k], right);
        };
        const int last = used_width - 1;
        pair(0, sums[0], sums[std::min(1, last)]);
        for (int k = 1; k < last; ++k) {
            row[2 * k] = ycc::h2v2_even(sums[k], sums[k - 1]);
            row[2 * k + 1] = ycc::h2v2_odd(sums[k], sums[k + 1]);
        }
        if (last > 0)
            pair(last, sums[last - 1], sums[last]);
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
    const ycc::colour_tables& tables = ycc::tables();
    std::vector<std::uint8_t> luma(static_cast<std::size_t>(w) * h);
    for (std::size_t i = 0; i < luma.size(); ++i) {
        const int b = shown_cb[i], r = shown_cr[i];
        const int offset[3] = {tables.red[r], tables.green(b, r), tables.blue[b]};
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
