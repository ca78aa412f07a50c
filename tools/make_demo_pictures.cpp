// Makes the demo shop's product pictures the way the program does: a photo
// (drawn here, 1600 x 1200) is picked, fitted into 300 x 300 on white and
// written as the product's picture file.
//
//   make_demo_pictures <picture folder>

#include "pictures/jpeg_writer.h"
#include "pictures/picture.h"
#include "pictures/picture_pick.h"
#include "pictures/product_picture.h"
#include "store/command_line.h"
#include "store/console_output.h"
#include "store/error.h"
#include "store/files.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

using korvana::picture;

// Channels on a scale of 0 to 255, as doubles: shading may push them past 255 until put() clamps
// them.
struct rgb {
    double r, g, b;
};

rgb mix(rgb a, rgb b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Points outside the picture are dropped, so shapes may overlap its edge. Clamping comes before
// the cast because converting a double that does not fit into a byte is undefined.
void put(picture& p, int x, int y, rgb c) {
    if (x < 0 || y < 0 || x >= p.width || y >= p.height)
        return;
    std::uint8_t* px = p.row(y) + static_cast<std::size_t>(x) * 3;
    px[0] = static_cast<std::uint8_t>(std::clamp(c.r, 0.0, 255.0));
    px[1] = static_cast<std::uint8_t>(std::clamp(c.g, 0.0, 255.0));
    px[2] = static_cast<std::uint8_t>(std::clamp(c.b, 0.0, 255.0));
}

// A table top in front of a soft wall, the light from the upper left.
void background(picture& p, rgb wall, rgb table) {
    const int horizon = p.height * 2 / 3;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            // Falls from 1.0 at the left edge towards 0.75 at the right; at x = 800 of 1600 it is
            // 0.875.
            const double light = 1.0 - 0.25 * x / p.width;
            // The wall is 30 % white at the top and pure at the horizon; the table goes from its
            // own colour to nearly half dark brown at the bottom.
            rgb c = y < horizon
                        ? mix(wall, {255, 255, 255}, 0.3 * (1.0 - double(y) / horizon))
                        : mix(table, {60, 40, 25}, 0.5 * (y - horizon) / (p.height - horizon));
            put(p, x, y, {c.r * light, c.g * light, c.b * light});
        }
}

// An upright cylinder (candle, jar) with a rounded shading across its width.
void cylinder(picture& p, int cx, int bottom, int w, int h, rgb colour) {
    for (int y = bottom - h; y < bottom; ++y)
        for (int x = cx - w / 2; x < cx + w / 2; ++x) {
            const double u = (x - (cx - w / 2.0)) / w; // 0..1 across
            // 0.55 at the left edge, 1.025 in the middle and 0.30 at the right, so the darker side
            // lies away from the light.
            const double shade = 0.55 + 0.6 * std::sin(u * 3.14159) - 0.25 * u;
            put(p, x, y, {colour.r * shade, colour.g * shade, colour.b * shade});
        }
    // the ellipse of the top
    for (int y = -w / 8; y <= w / 8; ++y)
        for (int x = -w / 2; x < w / 2; ++x)
            if (double(x) * x / (w * w / 4.0) + double(y) * y / (w * w / 64.0) <= 1.0)
                put(p, cx + x, bottom - h + y, mix(colour, {255, 255, 255}, 0.25));
}

// `base` is the lowest point of the flame: it rises 2 * size above that row, and the wick hangs
// `size` rows below.
void flame(picture& p, int cx, int base, int size) {
    for (int y = -size * 2; y < 0; ++y)
        for (int x = -size; x <= size; ++x) {
            const double t = -double(y) / (size * 2);
            // The sine closes the flame at both ends, and the last factor narrows it upwards: at
            // half height (t = 0.5) a size of 34 gives 25.5 to each side.
            const double half = size * std::sin((1.0 - t) * 3.14159) * (1.0 - 0.5 * t);
            // The + 1 keeps the division defined at the tip, where `half` is 0 and only x = 0 is
            // drawn.
            if (std::abs(x) <= half)
                put(p, cx + x, base + y,
                    mix({255, 250, 200}, {255, 150, 30}, std::abs(x) / (half + 1)));
        }
    for (int y = 0; y < size; ++y)
        put(p, cx, base + y, {40, 30, 20}); // the wick
}

// A bar of soap seen slightly from above.
void soap(picture& p, int cx, int cy, int w, int h, rgb colour, bool round) {
    for (int y = -h / 2; y < h / 2; ++y)
        for (int x = -w / 2; x < w / 2; ++x) {
            const double nx = 2.0 * x / w, ny = 2.0 * y / h;
            // Both forms give 1 on the outline and grow like a squared distance: nx = 0.5, ny = 0
            // yields 0.25 either way. The sixth powers make a rectangle with rounded corners: at
            // nx = ny = 0.9 the sum is 1.063 and d about 1.02, so the corner is left out.
            const double d =
                round ? nx * nx + ny * ny
                      : std::pow(std::pow(std::abs(nx), 6) + std::pow(std::abs(ny), 6), 1.0 / 3);
            if (d > 1.0)
                continue;
            // Negative nx and ny, the upper left, brighten; d * d darkens towards the rim. The
            // left rim (nx = -1, ny = 0) gets 0.925, the right one 0.575.
            const double shade = 1.05 - 0.35 * (nx + ny) / 2 - 0.3 * d * d;
            put(p, cx + x, cy + y, {colour.r * shade, colour.g * shade, colour.b * shade});
        }
}

void box(picture& p, int cx, int bottom, int w, int h, rgb colour, rgb ribbon) {
    for (int y = bottom - h; y < bottom; ++y)
        for (int x = cx - w / 2; x < cx + w / 2; ++x) {
            // Two ribbons crossing in the middle of the front. For the 720 x 440 box, w / 14 is 51
            // and h / 12 is 36, so they are 101 columns and 71 rows wide.
            const bool band = std::abs(x - cx) < w / 14 || std::abs(y - (bottom - h / 2)) < h / 12;
            const double shade = 1.0 - 0.3 * (x - (cx - w / 2.0)) / w;
            const rgb c = band ? ribbon : colour;
            put(p, x, y, {c.r * shade, c.g * shade, c.b * shade});
        }
}

picture draw(int number) {
    picture p = korvana::white_picture(1600, 1200);
    // The row where upright things stand. It lies below the horizon, which background() puts at
    // 1200 * 2 / 3 = 800, so they rest on the table.
    const int floor = 1000;
    switch (number) {
    case 101:
        background(p, {235, 225, 205}, {170, 120, 75});
        cylinder(p, 800, floor, 360, 520, {235, 180, 70});
        flame(p, 800, floor - 560, 34);
        break;
    case 102:
        background(p, {225, 230, 225}, {150, 110, 80});
        for (int cx : {690, 910}) {
            cylinder(p, cx, floor, 90, 760, {245, 240, 225});
            flame(p, cx, floor - 780, 24);
        }
        break;
    case 103:
        background(p, {230, 225, 240}, {160, 125, 95});
        cylinder(p, 800, floor, 420, 420, {150, 120, 190});
        // The lid starts where the jar ends, at row 1000 - 420 = 580, and being 440 wide sticks
        // out 10 on each side.
        cylinder(p, 800, floor - 420, 440, 40, {120, 80, 50});
        break;
    case 201:
        background(p, {240, 235, 220}, {140, 105, 75});
        soap(p, 800, 860, 640, 320, {240, 215, 160}, false);
        break;
    case 202:
        background(p, {225, 240, 230}, {145, 110, 80});
        soap(p, 800, 860, 620, 300, {150, 200, 150}, false);
        break;
    case 203:
        background(p, {230, 235, 220}, {150, 115, 85});
        soap(p, 800, 860, 460, 300, {80, 120, 70}, true);
        break;
    case 301:
        background(p, {240, 228, 215}, {160, 115, 80});
        box(p, 800, floor, 720, 440, {170, 120, 70}, {190, 40, 50});
        break;
    // 302 ends up here, as would any number without a case of its own.
    default: // honey
        background(p, {245, 235, 210}, {150, 110, 75});
        cylinder(p, 800, floor, 380, 440, {205, 130, 20});
        cylinder(p, 800, floor - 440, 400, 70, {230, 230, 225});
        break;
    }
    return p;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args = korvana::command_line_arguments(argc, argv);
    if (args.size() != 1) {
        korvana::print_line(korvana::console_stream::errors,
                            "usage: make_demo_pictures <picture folder>");
        return 2;
    }
    const std::string folder = korvana::with_final_separator(args[0]);
    try {
        for (int number : {101, 102, 103, 201, 202, 203, 301, 302}) {
            // pick_picture is given a path, so the drawing goes through a JPEG file that is
            // removed once the product picture is written.
            const std::string photo = folder + "photo-" + std::to_string(number) + ".jpg";
            korvana::save_file(photo, korvana::encode_jpeg(draw(number)));
            korvana::pending_picture current_picture;
            // Fitting 1600 x 1200 into 300 x 300 scales by 3/16 to 300 x 225, which leaves 75 rows
            // white.
            current_picture.hold_fitted(korvana::pick_picture(photo, 300, 300));
            korvana::write_product_picture(current_picture,
                                           folder + std::to_string(number) + ".jpg");
            korvana::remove_file(photo);
        }
    } catch (const korvana::error& e) {
        korvana::print_line(korvana::console_stream::errors, korvana::console_text(e.what()));
        return 1;
    }
    return 0;
}
