#pragma once
// The Exif orientation of a photo: how the stored pixels are turned or
// mirrored for display (1 upright ... 8, as the Exif standard numbers them).

#include "pictures/picture.h"

#include <cstddef>
#include <cstdint>

namespace korvana {

// The orientation tag of an APP1 segment's payload ("Exif\0\0" and a TIFF
// structure); 1 when the payload is no Exif block, has no valid tag or is cut
// short.
int exif_orientation(const std::uint8_t* payload, std::size_t size);

// Orientations 5 to 8 turn the picture by a quarter: the displayed width is
// the stored height.
bool is_turned(int orientation);

struct stored_point {
    int x;
    int y;
};

// The stored pixel that shows at (x, y) of the displayed picture. For the
// orientations that are not turned, the stored x depends on x only and the
// stored y on y only; for the turned ones, the stored x depends on y only and
// the stored y on x only.
stored_point stored_position(int orientation, int x, int y, int stored_width, int stored_height);

// The picture as it is displayed.
picture apply_orientation(const picture& stored, int orientation);

} // namespace korvana
