/*
 * Takes the size and orientation from the JPEG's header, chooses the reduction from them and only
 * then decodes, reduced and turned upright.
 */
#include "pictures/picture_preview.h"

#include "pictures/jpeg_reader.h"
#include "pictures/picture_orientation.h"

#include <algorithm>

namespace korvana {

int preview_reduction(int width, int height, int side) {
    const int longer = std::max(width, height);
    // For a longer side of 4000 and `side` 600, halves give 2000, quarters 1000 and eighths 500,
    // so 4 is returned.
    int denom = 1;
    // libjpeg rounds a reduced side up.
    while (denom < 8 && (longer + 2 * denom - 1) / (2 * denom) >= side)
        denom *= 2;
    return denom;
}

picture_preview preview_picture(const std::string& path, int side) {
    jpeg_reader reader;
    reader.open_file(path);
    const jpeg_info info = reader.read_header();
    reader.start(preview_reduction(info.width, info.height, side));
    picture_preview preview;
    preview.reduced = apply_orientation(reader.read_picture(), info.orientation);
    const bool turned = is_turned(info.orientation);
    // The full size comes from the header, as `reduced` no longer tells it.
    preview.width = turned ? info.height : info.width;
    preview.height = turned ? info.width : info.height;
    return preview;
}

} // namespace korvana
