#pragma once
// Picking a product picture: a JPEG file decoded, turned upright by its Exif
// orientation and fitted into the target size.

#include "pictures/picture.h"

#include <string>

namespace korvana {

// The fitted picture of the JPEG file at `path` (see fit_picture). The file
// is read through the library's stdio source and decoded row by row; only the
// rows that nearest-neighbour sampling takes are kept, so memory does not grow
// with the source. Large single-scan files are decoded in slices side by side.
// A file with restart markers in place is decoded only in the restart
// intervals that hold sampled rows, each slice from the marker nearest above
// its rows; damage in the other intervals is not seen, as the picture does
// not show them. Other files are decoded from the top, in every slice. A
// fitted picture that takes no row of the file (a line into a square) is
// white, and the file is still read through, so that the pick refuses what
// the stored picture's load refuses.
// Errors: file_open_error with the path; jpeg_error with the library's code;
// damaged_picture_error with the path when the data end early or are
// corrupt; a clear error for a source above max_source_pixels or a target
// size that picture_size_ok refuses.
//
// Smooth reduction: a picture made smaller is decoded with the library's DCT
// scaling and area-averaged instead (smooth_pick.h), with the same limits,
// orientation and damage checks; an enlarged one is picked as above.
enum class reduction { nearest, smooth };

picture pick_picture(const std::string& path, int target_width, int target_height,
                     reduction how = reduction::nearest);

// The same with the decoding split into `slices` parts (at least 1; a
// progressive file is always decoded in one).
picture pick_picture_in_slices(const std::string& path, int target_width, int target_height,
                               int slices, reduction how = reduction::nearest);

} // namespace korvana
