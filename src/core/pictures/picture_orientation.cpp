/*
 * Finds the orientation number in an Exif block and rearranges pixels by it. exif_orientation
 * searches the first directory of the TIFF structure, and apply_orientation walks the displayed
 * pixels, asking stored_position where each one comes from. Unusable input ends as 1, which leaves
 * the pixels where they are.
 */
#include "pictures/picture_orientation.h"

#include <cstring>

namespace korvana {

namespace {

constexpr std::uint16_t orientation_tag = 0x0112;
constexpr std::uint16_t short_type = 3;

struct tiff_reader {
    const std::uint8_t* data;
    std::size_t size;
    bool big_endian;

    // Subtracting instead of adding offset and n keeps a huge offset from wrapping round. With
    // size 20, four bytes fit at offset 16 but not at 17.
    bool has(std::size_t offset, std::size_t n) const {
        return offset <= size && n <= size - offset;
    }
    // Reads unchecked, as u32 does, so has() must have passed for the range first. The bytes 01 12
    // give 0x0112 in big-endian order and 0x1201 in little-endian.
    std::uint32_t u16(std::size_t offset) const {
        const std::uint32_t a = data[offset], b = data[offset + 1];
        return big_endian ? (a << 8 | b) : (b << 8 | a);
    }
    std::uint32_t u32(std::size_t offset) const {
        return big_endian ? (u16(offset) << 16 | u16(offset + 2))
                          : (u16(offset + 2) << 16 | u16(offset));
    }
};

} // namespace

int exif_orientation(const std::uint8_t* payload, std::size_t size) {
    static const char exif_header[6] = {'E', 'x', 'i', 'f', 0, 0};
    if (size < sizeof exif_header || std::memcmp(payload, exif_header, sizeof exif_header) != 0)
        return 1;
    tiff_reader tiff{payload + sizeof exif_header, size - sizeof exif_header, false};
    if (!tiff.has(0, 8))
        return 1;
    if (tiff.data[0] == 'M' && tiff.data[1] == 'M')
        tiff.big_endian = true;
    else if (!(tiff.data[0] == 'I' && tiff.data[1] == 'I'))
        return 1;
    if (tiff.u16(2) != 42)
        return 1;
    // The offset counts from the TIFF header, not from the start of the payload.
    const std::size_t ifd = tiff.u32(4);
    if (!tiff.has(ifd, 2))
        return 1;
    const std::size_t entries = tiff.u16(ifd);
    for (std::size_t i = 0; i < entries; ++i) {
        // Two bytes of entry count come first, then 12 bytes per entry: tag, type, value count and
        // value.
        const std::size_t entry = ifd + 2 + i * 12;
        if (!tiff.has(entry, 12))
            return 1;
        if (tiff.u16(entry) != orientation_tag)
            continue;
        if (tiff.u16(entry + 2) != short_type || tiff.u32(entry + 4) != 1)
            return 1;
        // A single short fills the first two bytes of the value field in either byte order, so u16
        // is right for both.
        const auto value = static_cast<int>(tiff.u16(entry + 8));
        return value >= 1 && value <= 8 ? value : 1;
    }
    return 1;
}

bool is_turned(int orientation) {
    return orientation >= 5 && orientation <= 8;
}

// For a stored picture of 4 x 3 with orientation 6, the displayed one is 3 x 4: its (0, 0) comes
// from stored (0, 2), the bottom left, and its (2, 3) from stored (3, 0).
stored_point stored_position(int orientation, int x, int y, int stored_width, int stored_height) {
    const int right = stored_width - 1;
    const int bottom = stored_height - 1;
    switch (orientation) {
    case 2:
        return {right - x, y};
    case 3:
        return {right - x, bottom - y};
    case 4:
        return {x, bottom - y};
    case 5:
        return {y, x};
    case 6:
        return {y, bottom - x};
    case 7:
        return {right - y, bottom - x};
    case 8:
        return {right - y, x};
    default:
        return {x, y};
    }
}

picture apply_orientation(const picture& stored, int orientation) {
    const bool turned = is_turned(orientation);
    picture shown =
        white_picture(turned ? stored.height : stored.width, turned ? stored.width : stored.height);
    for (int y = 0; y < shown.height; ++y)
        for (int x = 0; x < shown.width; ++x) {
            const stored_point p = stored_position(orientation, x, y, stored.width, stored.height);
            std::memcpy(shown.row(y) + static_cast<std::size_t>(x) * 3, stored.at(p.x, p.y), 3);
        }
    return shown;
}

} // namespace korvana
