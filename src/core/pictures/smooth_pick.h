#pragma once
// The smooth reduction of a picked file: decoded with the library's DCT
// scaling to the largest of 1/8, 1/4 and 1/2 that keeps at least twice the
// fitted size in both directions (or at full size), then area-averaged into
// the fitted rectangle (area_average.h), turned upright by its orientation.

#include "pictures/jpeg_reader.h"
#include "pictures/jpeg_restarts.h"
#include "pictures/picture_fit.h"

#include <optional>
#include <string>

namespace korvana {

// The fitted rectangle's size as stored (width and height swapped for the
// turned orientations).
struct stored_size {
    int width;
    int height;
};
stored_size stored_size_of(const fit_rectangle& rect, int orientation);

// True when the picture is made smaller in at least one direction and larger
// in none; other pictures are picked by nearest neighbour.
bool is_reduced(const jpeg_info& info, const fit_rectangle& rect);

// The scale denominator, 8, 4, 2 or 1, for a stored picture of width x height
// reduced to `reduced`.
int smooth_scale(int width, int height, stored_size reduced);

// Draws the reduced picture into `rect` of the canvas with the reader whose
// header has been read. A file with usable restart markers is decoded in
// `slices` bands side by side (at least 1), each from the marker nearest
// above it and one MCU row beyond its rows where the upsampling reads into
// the next; other files from the top. True when the data were damaged.
bool pick_smoothly(jpeg_reader& reader, const std::string& path, const jpeg_info& info,
                   const std::optional<restart_map>& restarts, int slices,
                   const fit_rectangle& rect, picture& canvas);

} // namespace korvana
