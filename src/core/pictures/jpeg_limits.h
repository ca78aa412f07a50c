#pragma once
// The bounds a JPEG file must keep before it is decoded: the number of scans
// and the memory a multi-scan file's coefficient buffers take. A progressive
// file costs time in every scan over the whole picture and keeps the whole
// picture's coefficients, so a small crafted file could otherwise freeze the
// program or take gigabytes.

#include <cstddef>
#include <cstdint>
#include <cstdio> // jpeglib.h needs FILE and size_t declared first
#include <string>
#include <string_view>

#include <jpeglib.h>

namespace korvana {

inline constexpr int max_jpeg_scans = 500;
// The coefficient buffers may take 64 times the file's size (a real file's
// coefficients take 10 to 25 times it), never less than the lower bound and
// never more than the upper one.
inline constexpr std::size_t coefficient_bytes_per_file_byte = 64;
inline constexpr std::size_t min_coefficient_limit = std::size_t{256} << 20;
inline constexpr std::size_t max_coefficient_limit = std::size_t{1} << 30;
// Room for the library's other buffers beside the coefficients.
inline constexpr std::size_t jpeg_buffer_room = std::size_t{64} << 20;

// The most the coefficient buffers of a file of `file_size` bytes may take.
std::size_t coefficient_limit(std::uint64_t file_size);

// Counts the scans (SOS markers) of JPEG data fed in pieces of any size,
// walking the markers and passing over the compressed data as the library
// does; counting stops once it exceeds `stop_after`. Between segments, bytes
// up to the next 0xFF are skipped as the library skips them; after a scan's
// header, the compressed data run to the first marker that is neither a
// stuffed zero, a fill byte nor a restart.
class jpeg_scan_counter {
public:
    explicit jpeg_scan_counter(int stop_after) : stop_after_(stop_after) {}

    // False once counting is over (the end of the picture, or too many).
    bool feed(const std::uint8_t* data, std::size_t size);
    int scans() const { return scans_; }

private:
    enum class state { between, marker, length_high, length_low, segment, data, data_marker, end };

    bool done() const { return state_ == state::end || scans_ > stop_after_; }
    const std::uint8_t* skip_to_marker(const std::uint8_t* at, const std::uint8_t* end);
    const std::uint8_t* pass_over_segment(const std::uint8_t* at, const std::uint8_t* end);
    void step(std::uint8_t byte);
    void start_marker(std::uint8_t code);
    void end_segment_if_read();

    int stop_after_;
    state state_ = state::between;
    std::uint8_t marker_ = 0;
    std::size_t left_ = 0;
    int scans_ = 0;
};

// The number of scans in JPEG data, as the counter above counts them.
int count_jpeg_scans(std::string_view bytes, int stop_after = max_jpeg_scans);
// The same for a file (file_open_error when it cannot be read).
int count_jpeg_file_scans(const std::string& path, int stop_after = max_jpeg_scans);

// The bytes of the whole-picture coefficient buffers the library allocates
// for a multi-scan file whose header has been read.
std::size_t coefficient_bytes(const jpeg_decompress_struct& d);

// The refusals; `name` is the file's path (may be empty).
std::string too_many_scans_message(const std::string& name);
std::string too_much_memory_message(const std::string& name, std::size_t limit);

} // namespace korvana
