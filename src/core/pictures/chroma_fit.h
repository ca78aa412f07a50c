#pragma once
// The planes of a picture as a 4:2:0 JPEG stores them, chosen for what a
// decoder shows: the library's "fancy" upsampling (a triangle filter, what
// browsers use) widens each chrominance sample over its neighbours, so the
// half-size chrominance planes are the least-squares fit of the full-size
// ones through that filter, not their 2 x 2 means; the luminance is then set
// so that each pixel's red, green and blue, as the decoder converts them with
// the fitted chrominance, come near the picture's.

#include "pictures/picture.h"

#include <cstdint>
#include <vector>

namespace korvana {

struct ycc_planes {
    int width = 0; // of the luminance plane, a multiple of 16 (and the height)
    int height = 0;
    std::vector<std::uint8_t> y;      // width x height
    std::vector<std::uint8_t> cb, cr; // width / 2 x height / 2
    int chroma_width() const { return width / 2; }
    int chroma_height() const { return height / 2; }
};

// The planes of `p` (at least 1 x 1), padded to whole 16 x 16 blocks by
// repeating the last column and row.
ycc_planes fitted_ycc_planes(const picture& p);

// The decoder's upsampling of a chroma plane of chroma_width x chroma_height
// samples (of which the first `used_width` x `used_height` hold the picture)
// to the picture's `width` x `height`, as libjpeg's h2v2 fancy upsampling
// computes it.
std::vector<std::uint8_t> upsampled_chroma(const std::vector<std::uint8_t>& plane, int chroma_width,
                                           int used_width, int used_height, int width, int height);

} // namespace korvana
