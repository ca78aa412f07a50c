#pragma once
// How libjpeg (libjpeg-turbo) shows decoded YCbCr planes: its "fancy"
// upsampling of the chrominance, a triangle filter, and its fixed-point
// conversion to red, green and blue. Both reproduced to the bit.

#include <algorithm>
#include <cstdint>

namespace korvana::ycc {

constexpr int fraction_bits = 16;
constexpr long fix(double v) {
    return static_cast<long>(v * (1L << fraction_bits) + 0.5);
}
constexpr long one_half = 1L << (fraction_bits - 1);

// The offsets of red, green and blue from the luminance that a chrominance
// pair gives (the library's tables).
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
    int green(int cb, int cr) const {
        return static_cast<int>((green_of_cb[cb] + green_of_cr[cr]) >> fraction_bits);
    }
};

const colour_tables& tables();

inline std::uint8_t clamped(int v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0, 255));
}

inline void rgb_of_ycc(int y, int cb, int cr, std::uint8_t* rgb) {
    const colour_tables& t = tables();
    rgb[0] = clamped(y + t.red[cr]);
    rgb[1] = clamped(y + t.green(cb, cr));
    rgb[2] = clamped(y + t.blue[cb]);
}

// Vertical upsampling by 2: an output row takes 3 x its own chroma row and
// 1 x the one towards it (the edge row repeated beyond the ends).
inline int column_sum(int own, int towards) {
    return 3 * own + towards;
}

// Horizontal upsampling by 2 of column sums (h2v2): output column 2k takes
// 3 x sum k and 1 x sum k - 1, column 2k + 1 sum k + 1, the edge sum repeated
// beyond the ends.
inline std::uint8_t h2v2_even(int own, int before) {
    return static_cast<std::uint8_t>((own * 3 + before + 8) >> 4);
}
inline std::uint8_t h2v2_odd(int own, int after) {
    return static_cast<std::uint8_t>((own * 3 + after + 7) >> 4);
}

// The same of single samples, for chrominance at full height (h2v1).
inline std::uint8_t h2v1_even(int own, int before) {
    return static_cast<std::uint8_t>((own * 3 + before + 1) >> 2);
}
inline std::uint8_t h2v1_odd(int own, int after) {
    return static_cast<std::uint8_t>((own * 3 + after + 2) >> 2);
}

} // namespace korvana::ycc
