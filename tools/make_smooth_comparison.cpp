// The README's comparison of the two reductions: a photo picked into 300 x 300
// both ways, as the shop stores it (JPEG at quality 90), a square of each
// picture enlarged three times, side by side (nearest neighbour left, smooth
// right), written as a JPEG.
//
//   make_smooth_comparison <photo> <output.jpg> [<left> <top> <side>]
//
// The square defaults to 100 x 100 pixels at (20, 70) of the fitted picture.

#include "pictures/jpeg_reader.h"
#include "pictures/jpeg_writer.h"
#include "pictures/picture_pick.h"
#include "pictures/product_picture.h"
#include "store/command_line.h"
#include "store/console_output.h"
#include "store/error.h"
#include "store/files.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

using namespace korvana;

constexpr int zoom = 3;
constexpr int gap = 6;

// The picture as the shop shows it: encoded and decoded again.
picture as_stored(const std::string& photo, reduction how) {
    pending_picture current_picture;
    current_picture.hold_fitted(pick_picture(photo, 300, 300, how));
    return decode_jpeg(current_picture.bytes());
}

void draw_square(const picture& from, int left, int top, int side, picture& to, int at_x) {
    for (int y = 0; y < side * zoom; ++y)
        for (int x = 0; x < side * zoom; ++x)
            std::copy_n(from.at(left + x / zoom, top + y / zoom), 3,
                        to.row(y) + static_cast<std::size_t>(at_x + x) * 3);
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args = command_line_arguments(argc, argv);
    if (args.size() != 2 && args.size() != 5) {
        korvana::print_line(
            korvana::console_stream::errors,
            "usage: make_smooth_comparison <photo> <output.jpg> [<left> <top> <side>]");
        return 2;
    }
    const int left = args.size() == 5 ? std::atoi(args[2].c_str()) : 20;
    const int top = args.size() == 5 ? std::atoi(args[3].c_str()) : 70;
    const int side = args.size() == 5 ? std::atoi(args[4].c_str()) : 100;
    if (left < 0 || top < 0 || side < 1 || left + side > 300 || top + side > 300) {
        korvana::print_line(korvana::console_stream::errors,
                            "the square must lie within 300 x 300");
        return 2;
    }
    try {
        const picture nearest = as_stored(args[0], reduction::nearest);
        const picture smooth = as_stored(args[0], reduction::smooth);
        picture both = white_picture(2 * side * zoom + gap, side * zoom);
        draw_square(nearest, left, top, side, both, 0);
        draw_square(smooth, left, top, side, both, side * zoom + gap);
        save_file(args[1], encode_jpeg(both));
    } catch (const error& e) {
        korvana::print_line(korvana::console_stream::errors, korvana::console_text(e.what()));
        return 1;
    }
    return 0;
}
