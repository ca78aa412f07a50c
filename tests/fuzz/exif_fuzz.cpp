// The Exif orientation of an APP1 payload: always one of the eight, and the
// stored pixel of every displayed one lies inside the stored picture.

#include "fuzz_support.h"

#include "pictures/picture_orientation.h"

#include <algorithm>

using namespace korvana;
using korvana::test::expect;
using korvana::test::fuzz_input;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const int orientation = exif_orientation(data, size);
    expect(orientation >= 1 && orientation <= 8, "the orientation is one of the eight");

    // Starts at the front again, so the bytes read as the payload also give the picture's sides.
    fuzz_input input(data, size);
    const int width = input.number(1, 6);
    const int height = input.number(1, 6);
    picture stored = white_picture(width, height);
    // Six by six pixels of three bytes need only 108 values, so the counter does not wrap and each
    // pixel differs from the others.
    for (std::size_t i = 0; i < stored.pixels.size(); ++i)
        stored.pixels[i] = static_cast<std::uint8_t>(i);
    const picture shown = apply_orientation(stored, orientation);
    const bool turned = is_turned(orientation);
    expect(shown.width == (turned ? height : width) && shown.height == (turned ? width : height),
           "a turned picture swaps its sides");
    for (int y = 0; y < shown.height; ++y)
        for (int x = 0; x < shown.width; ++x) {
            // Takes the stored sides, not the shown ones: a stored 2 by 5 picture that is turned
            // shows as 5 by 2, so x runs to 4 while at.x must stay below 2.
            const auto at = stored_position(orientation, x, y, width, height);
            // Has to come before the comparison, which would otherwise read outside the pixels.
            expect(at.x >= 0 && at.x < width && at.y >= 0 && at.y < height,
                   "the stored pixel lies inside the picture");
            expect(std::equal(shown.at(x, y), shown.at(x, y) + 3, stored.at(at.x, at.y)),
                   "the shown pixel is the stored one");
        }
    return 0;
}
