#pragma once
// Header facts of a source that is never decoded, for planning tests.

#include "pictures/jpeg_reader.h"

namespace korvana::test {

// mcu_height 16: colour at 4:2:0, its chroma upsampled vertically; 8:
// greyscale or 4:4:4.
inline jpeg_info header_of(int width, int height, int mcu_height, int orientation = 1,
                           bool multiple_scans = false) {
    jpeg_info info;
    info.width = width;
    info.height = height;
    info.mcu_height = mcu_height;
    info.upsampled_vertically = mcu_height == 16;
    info.orientation = orientation;
    info.multiple_scans = multiple_scans;
    return info;
}

} // namespace korvana::test
