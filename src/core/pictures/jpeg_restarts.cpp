#include "pictures/jpeg_restarts.h"

#include "store/files.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>

namespace korvana {

namespace {

constexpr std::size_t longest_header = std::size_t{4} << 20;

// Reads a file forward through a buffer of its own.
class byte_reader {
public:
    explicit byte_reader(std::FILE* file) : file_(file) {}

    // The next byte, or -1 at the end of the file.
    int next() {
        if (at_ == end_ && !refill())
            return -1;
        return buffer_[at_++];
    }
    // Passes over bytes up to the next 0xFF (not consumed); false at the end.
    bool find_ff() {
        for (;;) {
            const void* ff = std::memchr(buffer_.data() + at_, 0xFF, end_ - at_);
            if (ff != nullptr) {
                at_ =
                    static_cast<std::size_t>(static_cast<const std::uint8_t*>(ff) - buffer_.data());
                return true;
            }
            at_ = end_;
            if (!refill())
                return false;
        }
    }
    std::int64_t offset() const { return start_ + static_cast<std::int64_t>(at_); }

private:
    bool refill() {
        start_ += static_cast<std::int64_t>(end_);
        at_ = 0;
        end_ = std::fread(buffer_.data(), 1, buffer_.size(), file_);
        return end_ > 0;
    }

    std::FILE* file_;
    std::array<std::uint8_t, 1 << 16> buffer_{};
    std::size_t at_ = 0, end_ = 0;
    std::int64_t start_ = 0; // offset of buffer_[0]
};

bool is_restart(int code) {
    return code >= 0xD0 && code <= 0xD7;
}

// The header up to and with the scan's header: every segment kept, the
// sequential Huffman frame's height located. False on anything unusual.
bool read_header(byte_reader& in, restart_map& map) {
    std::string& h = map.header;
    auto take = [&] {
        const int b = in.next();
        if (b >= 0)
            h += static_cast<char>(b);
        return b;
    };
    if (take() != 0xFF || take() != 0xD8)
        return false;
    for (;;) {
        if (take() != 0xFF)
            return false;
        int code = take();
        while (code == 0xFF)
            code = take();
        const std::size_t code_at = h.size() - 1;
        if (code < 0 || code == 0x00 || code == 0x01 || (code >= 0xD0 && code <= 0xD9))
            return false;
        const int high = take(), low = take();
        if (low < 0 || (high << 8 | low) < 2)
            return false;
        const bool frame = code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xCC;
        if (frame && code != 0xC0 && code != 0xC1)
            return false; // progressive, lossless or arithmetic
        if (frame)
            map.height_at = code_at + 4; // code, length, precision, height
        for (int left = (high << 8 | low) - 2; left > 0; --left)
            if (take() < 0)
                return false;
        if (h.size() > longest_header)
            return false;
        if (code == 0xDA)
            return map.height_at != 0;
    }
}

// Passes over the entropy data, noting the restart markers that start MCU
// rows; true when every marker is where and as the interval says and the
// data end with the end-of-image marker.
bool read_markers(byte_reader& in, restart_map& map) {
    const jpeg_scan_shape& s = map.shape;
    const auto rows = static_cast<std::size_t>(s.mcu_rows);
    map.data_at.assign(rows + 1, restart_map::none);
    map.marker_at.assign(rows + 1, restart_map::none);
    map.data_at[0] = in.offset();
    const long long mcus = static_cast<long long>(s.mcus_per_row) * s.mcu_rows;
    const long long markers = (mcus + s.restart_interval - 1) / s.restart_interval - 1;
    long long seen = 0;
    while (in.find_ff()) {
        const std::int64_t at = in.offset();
        in.next();
        int code = in.next();
        while (code == 0xFF)
            code = in.next();
        if (code == 0x00)
            continue;
        if (!is_restart(code))
            return code == 0xD9 && seen == markers && (map.marker_at[rows] = at, true);
        if (code - 0xD0 != seen % 8 || seen == markers)
            return false;
        ++seen;
        const long long first_mcu = seen * s.restart_interval;
        if (first_mcu % s.mcus_per_row == 0) {
            const auto row = static_cast<std::size_t>(first_mcu / s.mcus_per_row);
            map.data_at[row] = in.offset();
            map.marker_at[row] = at;
        }
    }
    return false;
}

} // namespace

std::optional<restart_map> find_restarts(const std::string& path, const jpeg_scan_shape& shape) {
    if (shape.restart_interval == 0 || shape.mcus_per_row <= 0 || shape.mcu_rows <= 0)
        return std::nullopt;
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(open_for_reading(path),
                                                               &std::fclose);
    if (!file)
        return std::nullopt;
    auto in = std::make_unique<byte_reader>(file.get());
    restart_map map;
    map.shape = shape;
    if (!read_header(*in, map) || !read_markers(*in, map))
        return std::nullopt;
    return map;
}

} // namespace korvana
