// The smooth reduction against a plain one: the whole picture decoded at the
// scale chosen, turned upright, then each target pixel the exact mean of the
// area under it, written out here pixel by pixel.
#include "jpeg_fixture.h"
#include "pictures/jpeg_reader.h"
#include "pictures/picture_fit.h"
#include "pictures/picture_orientation.h"
#include "pictures/picture_pick.h"
#include "pictures/smooth_pick.h"
#include "store/error.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace korvana::test {
namespace {

// Overlap of source pixel s (of `count`) with target pixel t (of n), in
// units of 1 / (count * n).
long long overlap(long long s, long long count, long long t, long long n) {
    // On a line of count * n units, source pixel s covers n units and target pixel t covers count
    // units. With 5 source and 2 target pixels, source pixel 2 covers 4 to 6 and target 0 covers 0
    // to 5, so they share 1. The outer max turns disjoint spans into 0 instead of a negative
    // weight.
    return std::max(0LL, std::min((s + 1) * n, (t + 1) * count) - std::max(s * n, t * count));
}

picture area_average(const picture& from, int width, int height) {
    picture to = white_picture(width, height);
    // The overlaps of one target pixel add up to from.width across and from.height down, so their
    // products add up to this divisor.
    const long long total = static_cast<long long>(from.width) * from.height;
    for (int ty = 0; ty < height; ++ty)
        for (int tx = 0; tx < width; ++tx)
            for (int c = 0; c < 3; ++c) {
                long long sum = 0;
                // The end is exclusive and one past the rounded-down edge, so a pixel cut by the
                // edge is included. For 5 rows into 2, target row 0 reads rows 0 to 2 and target
                // row 1 reads rows 2 to 4, the min cutting 6 back to 5. Where the edge falls
                // between pixels, the extra one has overlap 0.
                const int y_end = (ty + 1) * from.height / height + 1;
                const int x_end = (tx + 1) * from.width / width + 1;
                for (int y = ty * from.height / height; y < std::min(y_end, from.height); ++y)
                    for (int x = tx * from.width / width; x < std::min(x_end, from.width); ++x)
                        sum += from.at(x, y)[c] * overlap(y, from.height, ty, height) *
                               overlap(x, from.width, tx, width);
                // Adding half the divisor rounds to nearest, with halves going up. Integers
                // throughout keep the mean exact, and it cannot exceed 255.
                to.row(ty)[tx * 3 + c] = static_cast<std::uint8_t>((sum + total / 2) / total);
            }
    return to;
}

// The smooth pick as plainly as it can be said.
picture reference_pick(const std::string& bytes, int target_width, int target_height) {
    jpeg_reader reader;
    reader.open_bytes(bytes);
    const jpeg_info info = reader.read_header();
    // The header has stored sizes, while the target applies to the upright picture, so the sides
    // swap for a quarter turn before fitting.
    const bool turned = is_turned(info.orientation);
    const int shown_width = turned ? info.height : info.width;
    const int shown_height = turned ? info.width : info.height;
    const fit_rectangle r = fit_rect(shown_width, shown_height, target_width, target_height);
    if (r.width() >= shown_width && r.height() >= shown_height) { // not reduced: nearest
        reader.start();
        return fit_picture(apply_orientation(reader.read_picture(), info.orientation), target_width,
                           target_height);
    }
    // The last divisor that passes wins, so this is the strongest reduction that still leaves both
    // sides at least twice the fitted size. For 1000x700 into 60x60 the fit is 60x42; at 8 the
    // decoded 125x88 covers 120x84, so 8 is taken. Into 110x90 a width of 125 is below 220, and 4
    // is taken.
    int scale = 1;
    for (const int d : {2, 4, 8})
        if ((shown_width + d - 1) / d >= 2 * r.width() &&
            (shown_height + d - 1) / d >= 2 * r.height())
            scale = d;
    // The results are compared byte for byte, so the transform is named here; another one could
    // round samples differently.
    reader.start(scale, jpeg_idct::integer);
    // Turning comes before averaging because the fitted rectangle is measured on the upright
    // picture.
    const picture upright = apply_orientation(reader.read_picture(), info.orientation);
    const picture reduced = area_average(upright, r.width(), r.height());
    picture canvas = white_picture(target_width, target_height);
    // Three bytes per pixel, hence the left margin times 3. What the rectangle leaves uncovered
    // stays white.
    for (int y = 0; y < r.height(); ++y)
        std::copy_n(reduced.row(y), reduced.row_bytes(),
                    canvas.row(r.top + y) + static_cast<std::size_t>(r.left) * 3);
    return canvas;
}

struct smooth_files : ::testing::Test {
    temp_folder folder;
    // The name is fixed, so a later call in the same test replaces the file behind an earlier
    // path.
    std::string file(const std::string& bytes) {
        const std::string path = folder.file("s.jpg");
        write_bytes(path, bytes);
        return path;
    }
};

TEST_F(smooth_files, the_pick_equals_the_plain_reduction_at_every_scale_and_slicing) {
    struct variant {
        const char* name;
        int width, height;
        jpeg_options options;
    };
    // Many sizes are not multiples of the MCU, which leaves partial blocks at the right or bottom
    // edge. With restarts every 5 MCUs, a width of 600 makes 38 MCUs per row, so markers also fall
    // inside rows rather than at their ends.
    const std::vector<variant> variants = {
        {"baseline 4:2:0", 1000, 700, {}},
        {"4:4:4", 1000, 700, {.luma_h = 1, .luma_v = 1}},
        {"4:2:2", 1001, 699, {.luma_h = 2, .luma_v = 1}},
        {"4:4:0", 701, 1000, {.luma_h = 1, .luma_v = 2}},
        {"greyscale", 1000, 700, {.grey = true}},
        {"cmyk", 700, 500, {.cmyk = jpeg_options::adobe_ycck}},
        {"progressive", 1000, 700, {.progressive = true}},
        {"progressive greyscale", 700, 1000, {.progressive = true, .grey = true}},
        {"turned", 700, 1000, {.exif_orientation = 6}},
        {"turned and mirrored", 1000, 700, {.exif_orientation = 7}},
        {"upside down", 1000, 700, {.exif_orientation = 3}},
        {"restarts every MCU row", 1000, 701, {.restart_rows = 1}},
        {"restarts every 3 MCU rows, turned",
         701,
         1000,
         {.exif_orientation = 8, .restart_rows = 3}},
        {"restarts every 5 MCUs", 600, 611, {.restart_mcus = 5}},
        {"restarts, 4:4:0", 500, 1001, {.luma_h = 1, .luma_v = 2, .restart_rows = 1}},
        {"restarts, greyscale", 1000, 700, {.grey = true, .restart_rows = 1}},
        {"restarts, cmyk", 600, 500, {.cmyk = jpeg_options::plain_cmyk, .restart_rows = 2}},
        {"restarts, tall", 120, 2411, {.restart_rows = 1}},
    };
    // Scales 8, 4, 2 and 1, and enlarged (nearest neighbour, as without the
    // setting).
    const std::vector<std::pair<int, int>> targets = {{60, 60},  {110, 90},  {200, 150},
                                                      {99, 333}, {700, 600}, {1200, 1000}};
    for (const auto& v : variants) {
        const std::string bytes = make_jpeg(photo_picture(v.width, v.height), v.options);
        const std::string path = file(bytes);
        for (const auto& [tw, th] : targets) {
            SCOPED_TRACE(std::string(v.name) + " into " + std::to_string(tw) + "x" +
                         std::to_string(th));
            // One reference serves the plain pick and all slicings of this target, so slicing must
            // not change a single byte.
            const picture expected = reference_pick(bytes, tw, th);
            ASSERT_TRUE(pick_picture(path, tw, th, reduction::smooth) == expected);
            // Files without restart markers go through the same counts: asking for slices must
            // give the right picture there too.
            for (const int slices : {1, 2, 3, 7}) {
                SCOPED_TRACE(std::to_string(slices) + " slices");
                ASSERT_TRUE(pick_picture_in_slices(path, tw, th, slices, reduction::smooth) ==
                            expected);
            }
        }
    }
}

TEST_F(smooth_files, damaged_and_crafted_files_are_refused_as_by_the_nearest_pick) {
    const std::string whole = make_jpeg(photo_picture(640, 1280), {.restart_rows = 1});
    std::string garbled = whole;
    // Changes one byte in 997, starting a third of the way in. The last two bytes, where a JPEG
    // has its end marker, are left alone, so the file is damaged inside but not cut short.
    for (std::size_t i = garbled.size() / 3; i < garbled.size() - 2; i += 997)
        garbled[i] = static_cast<char>(garbled[i] ^ 0x5A);
    const std::pair<const char*, std::string> damaged[] = {
        {"cut short", truncated_jpeg(make_jpeg(photo_picture(640, 1280)))},
        {"cut short with restarts", whole.substr(0, whole.size() * 3 / 5)},
        {"garbled with restarts", garbled},
        {"corrupt, progressive",
         corrupted_jpeg(make_jpeg(photo_picture(640, 1280), {.progressive = true}))},
    };
    for (const auto& [name, bytes] : damaged)
        for (const int slices : {1, 3}) {
            SCOPED_TRACE(std::string(name) + ", " + std::to_string(slices) + " slices");
            const std::string path = file(bytes);
            // The kind of the error matters as well as its being thrown, so it is caught by hand.
            // Reaching the line after the pick means the damage went unnoticed.
            try {
                pick_picture_in_slices(path, 100, 100, slices, reduction::smooth);
                ADD_FAILURE() << "no error";
            } catch (const error& e) {
                EXPECT_EQ(e.kind(), error_kind::damaged);
            }
        }
    // For these two any error will do; the kind is not checked.
    for (const std::string& crafted : {many_scans_jpeg(600, 256), huge_cmyk_header_jpeg()}) {
        const std::string path = file(crafted);
        EXPECT_THROW(pick_picture(path, 100, 100, reduction::smooth), error);
    }
}

// A picture of integers only, so that the file is the same wherever the test
// is built.
picture integer_photo(int width, int height) {
    picture p = white_picture(width, height);
    std::uint32_t seed = 2024;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Unsigned arithmetic wraps at 32 bits by definition, so the sequence is the same
            // everywhere. It advances once per pixel, row by row; changing the loop order or
            // adding a draw would change the picture and the stored checksums.
            seed = seed * 1664525u + 1013904223u;
            // The top five bits give 0 to 31, shifted to -16 to 15. The clamps below are needed
            // because a dark or bright pixel would otherwise leave the byte range.
            const int noise = static_cast<int>(seed >> 27) - 16;
            // Bands three pixels wide that move two pixels sideways per row, giving the reduction
            // sharp slanted edges to average.
            const bool stripe = (x + 2 * y) / 3 % 2 == 0;
            std::uint8_t* px = p.row(y) + static_cast<std::size_t>(x) * 3;
            px[0] = static_cast<std::uint8_t>(std::clamp((x * 255 / width) + noise, 0, 255));
            px[1] = static_cast<std::uint8_t>(std::clamp((stripe ? 200 : 40) + noise, 0, 255));
            px[2] =
                static_cast<std::uint8_t>(std::clamp(((x / 17 + y / 13) % 4) * 60 + noise, 0, 255));
        }
    return p;
}

// Hashes the pixel bytes alone, in storage order; width and height do not enter. The XOR comes
// before the multiplication, as FNV-1a requires, and the product wraps at 64 bits.
std::string fnv1a(const picture& p) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const std::uint8_t byte : p.pixels)
        hash = (hash ^ byte) * 1099511628211ull;
    // Sixteen hex digits and the terminator. Zero padding keeps a hash with leading zeros
    // comparable to the stored text.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// The same bytes on every platform: stored checksums of the fitted pictures.
TEST_F(smooth_files, the_fitted_pictures_have_the_same_bytes_everywhere) {
    struct fixture {
        const char* name;
        int width, height;
        jpeg_options options;
        int target_width, target_height, slices;
        const char* checksum;
    };
    // A checksum depends on the whole chain: the generated picture, its encoding, the decode and
    // the reduction. The cmyk case sits right on the limit for 1/2: the fit is 160x120 and the
    // halved picture exactly 320x240.
    const fixture fixtures[] = {
        {"4:2:0, 1/8", 1280, 960, {}, 60, 60, 1, "0bb5040492d31382"},
        {"4:2:0 with restarts, 1/4, 3 slices",
         640,
         480,
         {.restart_rows = 1},
         60,
         60,
         3,
         "e0408424d37fdc0b"},
        {"4:4:4 turned, 1/2",
         640,
         480,
         {.luma_h = 1, .luma_v = 1, .exif_orientation = 6},
         150,
         150,
         1,
         "f969ea2fd77a0911"},
        {"progressive greyscale, full size",
         640,
         480,
         {.progressive = true, .grey = true},
         400,
         300,
         1,
         "09e2953bc6bc601e"},
        {"cmyk, 1/2",
         640,
         480,
         {.cmyk = jpeg_options::adobe_ycck},
         200,
         120,
         1,
         "bd33594cf0917479"},
    };
    for (const fixture& f : fixtures) {
        SCOPED_TRACE(f.name);
        const std::string path = file(make_jpeg(integer_photo(f.width, f.height), f.options));
        // The hash takes in the white margins too, so a shifted rectangle changes it as much as a
        // wrong pixel does.
        EXPECT_EQ(fnv1a(pick_picture_in_slices(path, f.target_width, f.target_height, f.slices,
                                               reduction::smooth)),
                  f.checksum);
    }
}

} // namespace
} // namespace korvana::test
