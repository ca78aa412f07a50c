/*
 * Checks the arithmetic that places a picture in a target size, the drawing that follows from it,
 * and the Exif orientation. The rectangles are compared twice: with a table of worked results and,
 * where long double has 64 significand bits, with a literal evaluation over a grid of sizes.
 * Rounding is the delicate part, since a tie decided the other way moves an edge by a pixel. For
 * the drawing, labelled turns a table of numbers into a picture and reds turns a picture back into
 * numbers, so that expected pixels can be written as tables.
 */
#include "pictures/picture_fit.h"
#include "pictures/picture_orientation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace korvana::test {
namespace {

// The rectangle is left, top, right, bottom, with right and bottom exclusive: {0, 25, 200, 175} is
// 200 wide and 150 high.
struct fit_case {
    int width, height, target_width, target_height;
    fit_rectangle rect;
};

constexpr int int_max = std::numeric_limits<int>::max();

// The smaller of the two scales is used and the rest is split into two bands. 800 x 600 into 200 x
// 200 has s = min(1/4, 1/3) = 1/4, so h = 150, top = (200 - 150) / 2 = 25 and bottom = 25 + 150 =
// 175. The top is rounded from the unrounded height, and the bottom is the rounded top plus the
// rounded height.
const std::vector<fit_case> fit_table = {
    {800, 600, 200, 200, {0, 25, 200, 175}},
    {600, 800, 200, 200, {25, 0, 175, 200}},
    {100, 100, 300, 200, {50, 0, 250, 200}},
    {400, 300, 200, 150, {0, 0, 200, 150}},
    {200, 150, 100, 100, {0, 12, 100, 87}},   // top = round(12.5) = 12
    {640, 480, 300, 300, {0, 38, 300, 263}},  // top = round(37.5) = 38
    {1000, 746, 250, 250, {0, 32, 250, 218}}, // h = round(186.5) = 186, top = round(31.75)
    {1, 1, 300, 300, {0, 0, 300, 300}},
    {1, 10000, 300, 300, {150, 0, 150, 300}}, // width round(0.03) = 0: nothing drawn
    {10000, 1, 300, 300, {0, 150, 300, 150}},
    // s = 200/1920 = 5/48 is rounded up in the double, to 5/48 + 2^-56/3, so
    // 1080 s = 112.5 + 45 x 2^-53, exact in 64 bits: h = 113, where a 53-bit
    // product would be the tie 112.5 and give 112; top = round(43.75 - ...) = 44.
    {1920, 1080, 200, 200, {0, 44, 200, 157}},
    // 2287 s = 269.5 - 2^-56, halfway between two 64-bit values: ties to even
    // give 269.5, so h = 270 (the exact product would give 269).
    {4574, 2287, 539, 300, {0, 15, 539, 285}},
    {1, 65535, 300, 300, {150, 0, 150, 300}},   // left = round(149.9977)
    {65535, 1, 50, 10000, {0, 5000, 50, 5000}}, // top = round(4999.9996)
    {1, 1, int_max, int_max, {0, 0, int_max, int_max}},
    {int_max, 1, int_max, int_max, {0, 1073741823, int_max, 1073741824}},
    {int_max, int_max, 50, 50, {0, 0, 50, 50}},
    {int_max, 2, 1, 1, {0, 0, 1, 0}},
    // top = round((int_max - 1/int_max) / 2): just below the tie 1073741823.5,
    // which a 53-bit difference would reach and round up to the even 1073741824.
    {int_max, 1, 1, int_max, {0, 1073741823, 1, 1073741823}},
};

TEST(fit_rect, gives_the_rectangles_of_the_table) {
    for (const auto& c : fit_table)
        EXPECT_EQ(fit_rect(c.width, c.height, c.target_width, c.target_height), c.rect)
            << c.width << "x" << c.height << " into " << c.target_width << "x" << c.target_height;
}

// The definition taken literally in long double, which is the x87's 80-bit
// format where it has a 64-bit significand; llrint rounds ties to even.
fit_rectangle long_double_fit(int width, int height, int target_width, int target_height) {
    // The scales are doubles, rounded to 53 bits, and only the products below are formed in long
    // double. A scale divided in long double would be a different number: the table's 1920 x 1080
    // entry gives 113 only because 5/48 was rounded up first.
    const double sx = static_cast<double>(target_width) / width;
    const double sy = static_cast<double>(target_height) / height;
    const long double s = sy >= sx ? sx : sy;
    long long left = 0;
    long long top = 0;
    // Only the direction with the larger scale has bands. With equal scales the width is taken as
    // the tight side, and the left edge stays 0.
    if (sy >= sx)
        top = std::llrint((target_height - height * s) / 2);
    else
        left = std::llrint((target_width - width * s) / 2);
    // The size is rounded apart from the position and then added to it; rounding the right and
    // bottom edges directly could give another pixel.
    const long long w = std::llrint(width * s);
    const long long h = std::llrint(height * s);
    return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(left + w),
            static_cast<int>(top + h)};
}

// Source sides: the smallest, camera and screen sizes, primes and a spread up
// to the largest.
std::vector<int> grid_sides() {
    std::vector<int> sides;
    for (int n = 1; n <= 24; ++n)
        sides.push_back(n);
    // int_max checks that nothing is computed in int on the way, where a sum or product would
    // overflow.
    for (int n : {97,   480,  599,  600,  640,  746,  768,   800,   1000,    1023,   1080,
                  1200, 1280, 1440, 1600, 1920, 2048, 2448,  2592,  3000,    3024,   3264,
                  4000, 4032, 4608, 6000, 7919, 9999, 30000, 65535, 1000003, int_max})
        sides.push_back(n);
    return sides;
}

TEST(fit_rect, agrees_with_the_80_bit_evaluation_over_a_grid_of_sizes) {
    // A long double of 53 or 113 bits rounds its products elsewhere, so near-ties would differ
    // without either side being wrong.
    if (std::numeric_limits<long double>::digits != 64)
        GTEST_SKIP() << "long double has " << std::numeric_limits<long double>::digits
                     << " significand bits with this compiler, not the 64 of the comparison";
    const std::vector<int> sides = grid_sides();
    // Differences are counted and only the first is named. The 56 sides make 3136 source sizes for
    // each pair of targets, too many for one message per failure.
    long long cases = 0;
    long long differences = 0;
    std::string first;
    // Each target is tried as a square and with a second side that jumps about: 37 and 350 share
    // no factor, so neighbouring targets get offsets far apart. For a target of 100 the offset is
    // 3700 % 350 = 200.
    for (const int width : sides)
        for (const int height : sides)
            for (int target = min_target_size; target < 400; ++target)
                for (const int other : {target, min_target_size + (target * 37) % 350}) {
                    ++cases;
                    const fit_rectangle got = fit_rect(width, height, target, other);
                    if (got == long_double_fit(width, height, target, other))
                        continue;
                    if (differences++ == 0)
                        first = std::to_string(width) + "x" + std::to_string(height) + " into " +
                                std::to_string(target) + "x" + std::to_string(other);
                }
    EXPECT_EQ(differences, 0) << "of " << cases << ", the first: " << first;
}

TEST(round_half_even, rounds_ties_to_the_even_neighbour) {
    // The last double below 0.5 must give 0, though adding 0.5 to it in double arithmetic already
    // reaches 1. Just below 2^52 doubles are 0.5 apart, so these are the largest ties there are:
    // 2^52 - 0.5 goes up to the even 2^52 and 2^52 - 1.5 down to the even 2^52 - 2. From 2^52 on a
    // double has no fraction and must pass unchanged.
    const std::vector<std::pair<double, long long>> cases = {
        {12.5, 12},
        {13.5, 14},
        {0.5, 0},
        {1.5, 2},
        {12.4999, 12},
        {12.5001, 13},
        {-0.5, 0},
        {-1.5, -2},
        {186.5, 186},
        {31.75, 32},
        {7.0, 7},
        {-2.75, -3},
        {0.0, 0},
        {5e-324, 0},
        {0.49999999999999994, 0},
        {0x1p52 - 0.5, 1LL << 52},
        {0x1p52 - 1.5, (1LL << 52) - 2},
        {0x1p53 + 2, (1LL << 53) + 2},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(round_half_even(value), expected) << value;
}

// Outside the range of long long the result is the nearest end of it; the
// edges themselves stay in range.
TEST(round_half_even, clamps_values_beyond_long_long) {
    using limits = std::numeric_limits<long long>;
    // 2^63 is one more than the largest long long and has to be clamped, while -2^63 is exactly
    // the smallest. The double next below 2^63 is 2^63 - 1024 and still fits. The clamp must come
    // before the conversion, which is undefined for a value out of range.
    const double two_63 = 0x1p63;
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<std::pair<double, long long>> cases = {
        {inf, limits::max()},
        {-inf, limits::min()},
        {1e30, limits::max()},
        {-1e30, limits::min()},
        {two_63, limits::max()},
        {-two_63, limits::min()},
        {std::nextafter(-two_63, -inf), limits::min()},
        {std::nextafter(two_63, 0.0), static_cast<long long>(std::nextafter(two_63, 0.0))},
        {std::numeric_limits<double>::max(), limits::max()},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(round_half_even(value), expected) << value;
    // NaN compares false with both limits, so a range check alone does not settle it; the result
    // is fixed as 0.
    EXPECT_EQ(round_half_even(std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST(picture_size_ok, accepts_50_to_10000_in_each_direction) {
    EXPECT_TRUE(picture_size_ok(50, 50));
    EXPECT_TRUE(picture_size_ok(10000, 10000));
    EXPECT_TRUE(picture_size_ok(300, 9999));
    // One side at a time leaves the range while the other is fine, so a dropped comparison for
    // either side or either limit shows.
    EXPECT_FALSE(picture_size_ok(49, 300));
    EXPECT_FALSE(picture_size_ok(300, 49));
    EXPECT_FALSE(picture_size_ok(10001, 300));
    EXPECT_FALSE(picture_size_ok(300, 10001));
    EXPECT_FALSE(picture_size_ok(0, 0));
    EXPECT_FALSE(picture_size_ok(-300, 300));
}

// A picture whose pixel (x, y) has the red value `values[y][x]`.
picture labelled(const std::vector<std::vector<int>>& values) {
    // The rows must be equally long and there must be at least one, as the width is taken from the
    // first. Green and blue keep the 255 of the white start, so a label of 255 could not be told
    // from a band.
    picture p = white_picture(static_cast<int>(values[0].size()), static_cast<int>(values.size()));
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            p.row(y)[x * 3] = static_cast<std::uint8_t>(values[y][x]);
    return p;
}

std::vector<std::vector<int>> reds(const picture& p) {
    std::vector<std::vector<int>> values(p.height, std::vector<int>(p.width));
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            values[y][x] = p.at(x, y)[0];
    return values;
}

TEST(fit_picture, enlarges_by_nearest_neighbour_and_leaves_the_bands_white) {
    // The scale is min(4/2, 6/2) = 2, so each source pixel becomes a 2 x 2 block, with one white
    // row above and one below.
    const picture source = labelled({{1, 2}, {3, 4}});
    const picture fitted = fit_picture(source, 4, 6); // rectangle (0, 1, 4, 5)
    const int w = 255;
    EXPECT_EQ(
        reds(fitted),
        (std::vector<std::vector<int>>{
            {w, w, w, w}, {1, 1, 2, 2}, {1, 1, 2, 2}, {3, 3, 4, 4}, {3, 3, 4, 4}, {w, w, w, w}}));
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(fitted.at(x, 0)[1], 255);
        EXPECT_EQ(fitted.at(x, 1)[1], 255); // the source's own green and blue
        EXPECT_EQ(fitted.at(x, 1)[2], 255);
    }
}

TEST(fit_picture, reduces_by_taking_the_pixel_at_each_centre) {
    std::vector<std::vector<int>> rows(3, std::vector<int>(9));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 9; ++x)
            rows[y][x] = y * 10 + x;
    const picture fitted = fit_picture(labelled(rows), 3, 3); // rectangle (0, 1, 3, 2)
    const int w = 255;
    EXPECT_EQ(reds(fitted), (std::vector<std::vector<int>>{{w, w, w}, {11, 14, 17}, {w, w, w}}));
}

TEST(fit_picture, of_a_picture_too_thin_to_show_is_all_white) {
    const picture fitted = fit_picture(white_picture(1, 10000), 300, 300);
    EXPECT_EQ(fitted, white_picture(300, 300));
}

TEST(exif_orientation, reads_the_tag_in_either_byte_order) {
    // Builds the smallest usable block: the Exif identifier, the TIFF header with its first
    // directory at offset 8, one 12-byte entry and the offset of a next directory, 0 for none. The
    // value is two bytes at the start of its four-byte field in both byte orders, so the padding
    // follows it either way.
    auto block = [](bool motorola, int tag, int type, int value) {
        std::vector<std::uint8_t> b = {'E', 'x', 'i', 'f', 0, 0};
        auto u16 = [&](int v) {
            b.push_back(static_cast<std::uint8_t>(motorola ? v >> 8 : v & 0xFF));
            b.push_back(static_cast<std::uint8_t>(motorola ? v & 0xFF : v >> 8));
        };
        auto u32 = [&](int v) {
            if (motorola) {
                u16(v >> 16), u16(v & 0xFFFF);
            } else {
                u16(v & 0xFFFF), u16(v >> 16);
            }
        };
        b.push_back(motorola ? 'M' : 'I');
        b.push_back(motorola ? 'M' : 'I');
        u16(42), u32(8), u16(1), u16(tag), u16(type), u32(1), u16(value), u16(0), u32(0);
        return b;
    };
    for (const bool motorola : {true, false}) {
        for (int o = 1; o <= 8; ++o) {
            const auto b = block(motorola, 0x0112, 3, o);
            EXPECT_EQ(exif_orientation(b.data(), b.size()), o);
        }
        // Anything unusable gives 1, the orientation that changes nothing: a value above 8,
        // another tag, or the right tag with type 4 (four bytes) instead of 3 (two bytes).
        const auto out_of_range = block(motorola, 0x0112, 3, 9);
        EXPECT_EQ(exif_orientation(out_of_range.data(), out_of_range.size()), 1);
        const auto other_tag = block(motorola, 0x0110, 3, 6);
        EXPECT_EQ(exif_orientation(other_tag.data(), other_tag.size()), 1);
        const auto wrong_type = block(motorola, 0x0112, 4, 6);
        EXPECT_EQ(exif_orientation(wrong_type.data(), wrong_type.size()), 1);
        const auto whole = block(motorola, 0x0112, 3, 6);
        // The block has 32 bytes and the last four are the offset of the next directory, which is
        // not needed. Cuts at 0 to 27 all end inside or before the entry; at 26 the value is there
        // but its padding is not, and the entry still does not count.
        for (std::size_t cut = 0; cut < whole.size() - 4; ++cut)
            EXPECT_EQ(exif_orientation(whole.data(), cut), 1) << cut;
    }
    // XMP data travel in the same kind of JPEG segment as Exif, so the identifier has to be
    // checked before anything is read as TIFF.
    const std::string xmp = "http://ns.adobe.com/xap/1.0/";
    EXPECT_EQ(exif_orientation(reinterpret_cast<const std::uint8_t*>(xmp.data()), xmp.size()), 1);
}

TEST(apply_orientation, turns_and_mirrors_as_the_exif_standard_says) {
    const picture stored = labelled({{1, 2, 3}, {4, 5, 6}});
    const std::vector<std::vector<std::vector<int>>> shown = {
        {{1, 2, 3}, {4, 5, 6}},   {{3, 2, 1}, {6, 5, 4}}, // 2: mirrored left to right
        {{6, 5, 4}, {3, 2, 1}},                           // 3: turned by 180 degrees
        {{4, 5, 6}, {1, 2, 3}},                           // 4: mirrored top to bottom
        {{1, 4}, {2, 5}, {3, 6}},                         // 5: transposed
        {{4, 1}, {5, 2}, {6, 3}},                         // 6: turned clockwise
        {{6, 3}, {5, 2}, {4, 1}},                         // 7: transversed
        {{3, 6}, {2, 5}, {1, 4}},                         // 8: turned counter-clockwise
    };
    for (int o = 1; o <= 8; ++o) {
        EXPECT_EQ(reds(apply_orientation(stored, o)), shown[o - 1]) << "orientation " << o;
        // Orientations 5 to 8 exchange width and height, as the 3 x 2 picture becoming 2 x 3 in
        // the table shows.
        EXPECT_EQ(is_turned(o), o >= 5);
    }
}

} // namespace
} // namespace korvana::test
