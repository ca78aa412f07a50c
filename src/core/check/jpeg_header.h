#pragma once
// The size of a JPEG file as its frame header gives it, read without
// decoding anything: only the markers up to the frame header are looked at.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korvana {

struct jpeg_size {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const jpeg_size&) const = default;
};

// From the file's first bytes; nothing when they are no JPEG start or end
// before the frame header. `bytes` may be a file's start only.
std::optional<jpeg_size> jpeg_size_of(std::string_view bytes);
// From a file, reading only the segments before the frame header (a large
// Exif block is skipped, not read); nothing for a file that cannot be opened
// or holds no readable frame header.
std::optional<jpeg_size> jpeg_size_of_file(const std::string& path);

} // namespace korvana
