// Fitting a picture into the target size: the canvas has the target's size,
// the fitted rectangle lies on it and touches two opposite sides, and every
// pixel outside it is white.

#include "fuzz_support.h"

#include "pictures/picture_fit.h"

#include <cmath>

using namespace korvana;
using korvana::test::expect;
using korvana::test::fuzz_input;

namespace {

// Works on numbers alone, without pixels, so it can take sides up to 30000. Right and bottom lie
// one past the last pixel, which is why they may equal the target's sides. A width or height of
// zero passes.
void check_rectangle(int width, int height, int target_width, int target_height) {
    const fit_rectangle r = fit_rect(width, height, target_width, target_height);
    expect(r.left >= 0 && r.top >= 0 && r.right <= target_width && r.bottom <= target_height &&
               r.width() >= 0 && r.height() >= 0,
           "the rectangle lies on the canvas");
    expect((r.left == 0 && r.right == target_width) || (r.top == 0 && r.bottom == target_height),
           "the rectangle just fits in one direction");
}

void check_picture(fuzz_input& input) {
    const int width = input.number(1, 300);
    const int height = input.number(1, 300);
    const int target_width = input.number(min_target_size, 400);
    const int target_height = input.number(min_target_size, 400);
    picture source = white_picture(width, height);
    // The values run from 0 to 250, so no source byte is 255 and a picture pixel copied into the
    // margin would fail the white check.
    for (std::size_t i = 0; i < source.pixels.size(); ++i)
        source.pixels[i] = static_cast<std::uint8_t>(i % 251);
    const picture fitted = fit_picture(source, target_width, target_height);
    expect(fitted.width == target_width && fitted.height == target_height &&
               fitted.pixels.size() == fitted.row_bytes() * static_cast<std::size_t>(target_height),
           "the fitted picture has the target's size");
    // Computed again from the same four sides, because fit_picture hands back only the picture and
    // not where it placed it.
    const fit_rectangle r = fit_rect(width, height, target_width, target_height);
    for (int y = 0; y < target_height; ++y)
        for (int x = 0; x < target_width; ++x) {
            if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
                continue;
            const std::uint8_t* p = fitted.at(x, y);
            expect(p[0] == 255 && p[1] == 255 && p[2] == 255, "the margin is white");
        }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_input input(data, size);
    // Each number takes two bytes off the front, so changing the order of these calls gives stored
    // inputs another meaning.
    const int width = input.number(1, 30000);
    const int height = input.number(1, 30000);
    const int target_width = input.number(min_target_size, max_target_size);
    const int target_height = input.number(min_target_size, max_target_size);
    check_rectangle(width, height, target_width, target_height);

    const int n = input.number(1, 20000);
    const int count = input.number(1, 20000);
    // n is at least 1, so the range 0 to n - 1 is never empty.
    const int i = input.number(0, n - 1);
    const int source = nearest_source(i, n, count);
    expect(source >= 0 && source < count, "the nearest source index lies in the source");

    // Gives quarter steps from -8192 to 8191.75. Quarters are exact in a double, so ties can be
    // compared with 0.5 directly: 2.5 must become 2, as 3 is just as near but odd.
    const double value = static_cast<double>(input.number(0, 65535) - 32768) / 4;
    const long long rounded = round_half_even(value);
    const double distance = std::fabs(static_cast<double>(rounded) - value);
    expect(distance <= 0.5 && (distance < 0.5 || rounded % 2 == 0),
           "rounding takes the nearest, ties to even");

    // Comes last and lives on what is left of the input; once that is used up, each number is its
    // lowest value and a 1 by 1 picture is fitted.
    check_picture(input);
    return 0;
}
