#pragma once
// A picture in memory: 8-bit red, green and blue, rows from top to bottom.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace korvana {

struct picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels; // width * height * 3 bytes, row after row

    std::size_t row_bytes() const { return static_cast<std::size_t>(width) * 3; }
    std::uint8_t* row(int y) { return pixels.data() + static_cast<std::size_t>(y) * row_bytes(); }
    const std::uint8_t* row(int y) const {
        return pixels.data() + static_cast<std::size_t>(y) * row_bytes();
    }
    const std::uint8_t* at(int x, int y) const { return row(y) + static_cast<std::size_t>(x) * 3; }
    bool operator==(const picture&) const = default;
};

// A picture of the size, every pixel white (255, 255, 255).
picture white_picture(int width, int height);

} // namespace korvana
