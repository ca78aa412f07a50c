/*
 * Builds a reference reduction and scores a fitted picture against it. lanczos_reduce takes one
 * set of weights per axis from lanczos_taps, filters along the rows, then down the columns, and
 * rounds to bytes only at the end. crop cuts the fitted rectangle out of its canvas so that it can
 * be laid beside that reference. psnr and ssim index both pictures by the first one's size, so the
 * two must agree in width and height.
 */
#pragma once
// How close a fitted picture comes to a reduction made by an image editor: a
// Lanczos-3 reduction of the full decode (in double precision, separable,
// the kernel widened by the reduction factor), compared on the picture's
// rectangle by PSNR over red, green and blue and by SSIM on the luma
// (Gaussian window of 11 x 11, sigma 1.5, as Wang et al. define it).

#include "pictures/picture.h"
#include "pictures/picture_fit.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace korvana::bench {

inline double lanczos3(double x) {
    // The formula below would give 0/0 here; 1 is its limit.
    if (x == 0)
        return 1;
    if (std::abs(x) >= 3)
        return 0;
    const double px = std::numbers::pi * x;
    return 3 * std::sin(px) * std::sin(px / 3) / (px * px);
}

// Weights of the source pixels for each of `target` pixels over `source`.
struct filter_taps {
    // first[i] is the source index that weights[i][0] applies to; the following weights belong to
    // consecutive pixels.
    std::vector<int> first;
    std::vector<std::vector<double>> weights;
};

inline filter_taps lanczos_taps(int source, int target) {
    // From 100 to 25 pixels the scale is 4 and the support 12: target pixel 10 has its centre at
    // 42 and draws on source pixels 30 to 53. When enlarging, the support stays at 3.
    const double scale = static_cast<double>(source) / target;
    const double support = 3 * std::max(1.0, scale);
    filter_taps taps;
    for (int i = 0; i < target; ++i) {
        const double centre = (i + 0.5) * scale;
        const int begin = std::max(0, static_cast<int>(std::floor(centre - support)));
        const int end = std::min(source, static_cast<int>(std::ceil(centre + support)));
        std::vector<double> w;
        double sum = 0;
        for (int j = begin; j < end; ++j) {
            // Pixel centres lie at half positions; dividing by the scale stretches the kernel over
            // the wider support.
            w.push_back(lanczos3((j + 0.5 - centre) / std::max(1.0, scale)));
            sum += w.back();
        }
        // With a sum of 1, a flat area keeps its value, even at the borders where the range is cut
        // short.
        for (double& v : w)
            v /= sum;
        taps.first.push_back(begin);
        taps.weights.push_back(std::move(w));
    }
    return taps;
}

inline picture lanczos_reduce(const picture& from, int width, int height) {
    const filter_taps tx = lanczos_taps(from.width, width);
    const filter_taps ty = lanczos_taps(from.height, height);
    // Already reduced in width but still at full source height; kept unrounded, since the kernel's
    // negative lobes can push values outside 0 to 255.
    std::vector<double> rows(static_cast<std::size_t>(from.height) * width * 3);
    for (int y = 0; y < from.height; ++y)
        for (int i = 0; i < width; ++i)
            for (int c = 0; c < 3; ++c) {
                double sum = 0;
                const auto& w = tx.weights[static_cast<std::size_t>(i)];
                for (std::size_t k = 0; k < w.size(); ++k)
                    sum +=
                        w[k] *
                        from.at(tx.first[static_cast<std::size_t>(i)] + static_cast<int>(k), y)[c];
                rows[(static_cast<std::size_t>(y) * width + i) * 3 + c] = sum;
            }
    picture to = white_picture(width, height);
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i)
            for (int c = 0; c < 3; ++c) {
                double sum = 0;
                const auto& w = ty.weights[static_cast<std::size_t>(j)];
                for (std::size_t k = 0; k < w.size(); ++k)
                    sum += w[k] *
                           rows[(static_cast<std::size_t>(ty.first[static_cast<std::size_t>(j)] +
                                                          static_cast<int>(k)) *
                                     width +
                                 i) *
                                    3 +
                                c];
                // Overshoot beside sharp edges is clamped, as it would otherwise wrap around in
                // the byte.
                to.row(j)[i * 3 + c] =
                    static_cast<std::uint8_t>(std::clamp(std::lround(sum), 0L, 255L));
            }
    return to;
}

// The rectangle of a fitted picture as a picture of its own.
inline picture crop(const picture& canvas, const fit_rectangle& r) {
    // The rectangle must lie inside the canvas. Its left edge counts pixels, so left = 10 starts
    // copying at byte 30.
    picture p = white_picture(r.width(), r.height());
    for (int y = 0; y < r.height(); ++y)
        std::copy_n(canvas.row(r.top + y) + static_cast<std::size_t>(r.left) * 3, p.row_bytes(),
                    p.row(y));
    return p;
}

inline double psnr(const picture& a, const picture& b) {
    double sum = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i) {
        const double d = static_cast<double>(a.pixels[i]) - b.pixels[i];
        sum += d * d;
    }
    const double mse = sum / static_cast<double>(a.pixels.size());
    // Identical pictures would divide by zero and get 99 instead; a mean squared error of 1 gives
    // about 48.1 dB.
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

inline std::vector<double> luma(const picture& p) {
    std::vector<double> y(static_cast<std::size_t>(p.width) * p.height);
    for (std::size_t i = 0; i < y.size(); ++i)
        y[i] = 0.299 * p.pixels[i * 3] + 0.587 * p.pixels[i * 3 + 1] + 0.114 * p.pixels[i * 3 + 2];
    return y;
}

inline double ssim(const picture& a, const picture& b) {
    const std::vector<double> ya = luma(a), yb = luma(b);
    constexpr int radius = 5;
    double window[2 * radius + 1];
    double total = 0;
    for (int k = -radius; k <= radius; ++k)
        total += window[k + radius] = std::exp(-k * k / (2 * 1.5 * 1.5));
    // Normalising the one-dimensional window is enough: the products of its entries then also sum
    // to 1 over the 11 x 11 square.
    for (double& w : window)
        w /= total;
    // These keep the quotient defined where means and variances are zero: two black areas score 1.
    const double c1 = std::pow(0.01 * 255, 2), c2 = std::pow(0.03 * 255, 2);
    double sum = 0;
    int count = 0;
    // Only windows lying wholly inside the picture count, so 20 x 20 pixels give 10 x 10 of them.
    for (int y = radius; y + radius < a.height; ++y)
        for (int x = radius; x + radius < a.width; ++x) {
            double ma = 0, mb = 0, aa = 0, bb = 0, ab = 0;
            for (int dy = -radius; dy <= radius; ++dy)
                for (int dx = -radius; dx <= radius; ++dx) {
                    const double w = window[dy + radius] * window[dx + radius];
                    const std::size_t i = static_cast<std::size_t>(y + dy) * a.width + x + dx;
                    ma += w * ya[i];
                    mb += w * yb[i];
                    aa += w * ya[i] * ya[i];
                    bb += w * yb[i] * yb[i];
                    ab += w * ya[i] * yb[i];
                }
            // Mean of the squares minus square of the mean, which holds because the weights sum to
            // 1.
            const double va = aa - ma * ma, vb = bb - mb * mb, cov = ab - ma * mb;
            sum +=
                ((2 * ma * mb + c1) * (2 * cov + c2)) / ((ma * ma + mb * mb + c1) * (va + vb + c2));
            ++count;
        }
    // Under 11 pixels in width or height no window fits, and the result is 1 regardless of
    // content.
    return count == 0 ? 1 : sum / count;
}

} // namespace korvana::bench
