#pragma once
// Encoding a picture as the shop's picture file: baseline JPEG, JFIF 1.01,
// quality 90, YCbCr with 2x2 luminance sampling, the floating-point DCT; the
// chrominance fitted to the decoder's upsampling (chroma_fit.h).

#include "pictures/picture.h"

#include <string>

namespace korvana {

inline constexpr int picture_quality = 90;

std::string encode_jpeg(const picture& p);

} // namespace korvana
