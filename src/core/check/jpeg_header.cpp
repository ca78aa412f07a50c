#include "check/jpeg_header.h"

#include "store/files.h"

#include <array>
#include <climits>
#include <cstdio>
#include <memory>

namespace korvana {
namespace {

// Start-of-frame markers: C0-CF except DHT (C4), JPG (C8) and DAC (CC).
bool is_frame_marker(unsigned char marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Markers without a length: TEM and the restart markers.
bool is_standalone_marker(unsigned char marker) {
    return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7);
}

// Reads the stream from some source: `read(offset, count)` gives up to
// `count` bytes at `offset` (fewer at the end).
template <typename Reader> std::optional<jpeg_size> walk_markers(Reader&& read) {
    std::string head = read(0, 2);
    if (head.size() < 2 || static_cast<unsigned char>(head[0]) != 0xFF ||
        static_cast<unsigned char>(head[1]) != 0xD8)
        return std::nullopt;
    std::uint64_t at = 2;
    for (int segments = 0; segments < 10000; ++segments) {
        std::string marker = read(at, 2);
        if (marker.size() < 2 || static_cast<unsigned char>(marker[0]) != 0xFF)
            return std::nullopt;
        const auto code = static_cast<unsigned char>(marker[1]);
        if (code == 0xFF) { // a fill byte
            at += 1;
            continue;
        }
        at += 2;
        if (is_standalone_marker(code))
            continue;
        if (code == 0xD8 || code == 0xD9 || code == 0xDA) // no frame before the data
            return std::nullopt;
        const std::string segment = read(at, is_frame_marker(code) ? 7 : 2);
        if (segment.size() < 2)
            return std::nullopt;
        const auto byte = [&segment](std::size_t i) {
            return static_cast<std::uint32_t>(static_cast<unsigned char>(segment[i]));
        };
        const std::uint32_t length = byte(0) << 8 | byte(1);
        if (length < 2)
            return std::nullopt;
        if (is_frame_marker(code)) {
            if (segment.size() < 7)
                return std::nullopt;
            return jpeg_size{byte(5) << 8 | byte(6), byte(3) << 8 | byte(4)};
        }
        at += length;
    }
    return std::nullopt;
}

struct file_closer {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

} // namespace

std::optional<jpeg_size> jpeg_size_of(std::string_view bytes) {
    return walk_markers([bytes](std::uint64_t offset, std::size_t count) {
        if (offset >= bytes.size())
            return std::string();
        return std::string(bytes.substr(static_cast<std::size_t>(offset), count));
    });
}

std::optional<jpeg_size> jpeg_size_of_file(const std::string& path) {
    const std::unique_ptr<std::FILE, file_closer> file(open_for_reading(path));
    if (!file)
        return std::nullopt;
    // The first block holds the frame header of most files; later segments
    // are reached by seeking. Read straight into the block: no stream buffer.
    std::setvbuf(file.get(), nullptr, _IONBF, 0);
    std::array<char, 4096> block{};
    const std::size_t got = std::fread(block.data(), 1, block.size(), file.get());
    const std::string_view first(block.data(), got);
    return walk_markers([&](std::uint64_t offset, std::size_t count) {
        if (offset + count <= first.size() || got < block.size())
            return offset >= first.size()
                       ? std::string()
                       : std::string(first.substr(static_cast<std::size_t>(offset), count));
        std::string bytes(count, '\0');
        if (offset > static_cast<std::uint64_t>(LONG_MAX) ||
            std::fseek(file.get(), static_cast<long>(offset), SEEK_SET) != 0)
            return std::string();
        bytes.resize(std::fread(bytes.data(), 1, count, file.get()));
        return bytes;
    });
}

} // namespace korvana
