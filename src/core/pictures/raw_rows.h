#pragma once
// Sampled lines drawn from the raw planes of a reader that start_for_sampling
// started raw: only the pixels the plan takes are upsampled and converted,
// each as the library would have, so the picture is the same as from its
// rows. The MCU rows no line needs are passed over undecoded, and of the
// others only the blocks the lines read get their inverse DCT.

#include "pictures/jpeg_reader.h"
#include "pictures/picture.h"
#include "pictures/sampling_plan.h"

namespace korvana {

// Draws the lines of `range` (see draw_lines): their rows, less first_row,
// are rows of the reader's picture.
void draw_raw_lines(jpeg_reader& reader, const sampling_plan& plan, line_range range, int first_row,
                    picture& canvas);

} // namespace korvana
