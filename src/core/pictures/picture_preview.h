#pragma once
// A quick look at a JPEG file for the open-picture dialog: its size and a
// small picture, decoded reduced by the library.

#include "pictures/picture.h"

#include <string>

namespace korvana {

struct picture_preview {
    // The picture's size as it is displayed (Exif orientation applied).
    int width = 0;
    int height = 0;
    // The picture upright, reduced by libjpeg's scaling.
    picture reduced;
};

// The strongest of libjpeg's reductions (1, 2, 4 or 8) that keeps the longer
// of the stored sides at `side` pixels or more.
int preview_reduction(int width, int height, int side);

// Reads the JPEG file at `path` reduced by preview_reduction. Errors as for
// pick_picture.
picture_preview preview_picture(const std::string& path, int side);

} // namespace korvana
