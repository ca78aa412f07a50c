#pragma once
// The bounds a JPEG file must keep before it is decoded: the number of scans
// and the memory a multi-scan file's coefficient buffers take. A progressive
// file costs time in every scan over the whole picture and keeps the whole
// picture's coefficients, so a small crafted file could otherwise freeze the
// program or take gigabytes.

#include <cstddef>
#include <cstdio> // jpeglib.h needs FILE and size_t declared first
#include <string>
#include <string_view>

#include <jpeglib.h>

namespace korvana {

inline constexpr int max_jpeg_scans = 500;
inline constexpr std::size_t max_coefficient_bytes = std::size_t{256} << 20;
// What the library may take for its whole-picture buffers: the coefficients
// and room for its other buffers.
inline constexpr std::size_t max_jpeg_memory = max_coefficient_bytes + (std::size_t{64} << 20);

// The number of scans (SOS markers) in JPEG data, walking the markers and
// passing over the compressed data as the library does; counting stops once
// it exceeds `stop_after`.
int count_jpeg_scans(std::string_view bytes, int stop_after = max_jpeg_scans);
// The same for a file (file_open_error when it cannot be read).
int count_jpeg_file_scans(const std::string& path, int stop_after = max_jpeg_scans);

// The bytes of the whole-picture coefficient buffers the library allocates
// for a multi-scan file whose header has been read.
std::size_t coefficient_bytes(const jpeg_decompress_struct& d);

// The refusals; `name` is the file's path (may be empty).
std::string too_many_scans_message(const std::string& name);
std::string too_much_memory_message(const std::string& name);

} // namespace korvana
