/*
 * Counts the scans of a JPEG by following its markers without decoding, and sets how much
 * coefficient memory a file may claim for its size. The counter keeps its state between calls of
 * feed, so the bytes can come in chunks cut anywhere, even within a marker or a length. The memory
 * a header asks for and the limit for the file are computed separately, for the caller to compare,
 * and the messages word the two refusals.
 */
#include "pictures/jpeg_limits.h"

#include "store/error.h"
#include "store/files.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

namespace korvana {

// The runs that need no look at each byte are passed over at once: up to the
// next 0xFF between segments and in compressed data, and the rest of a
// segment of known length. Markers and lengths go through `step`.
bool jpeg_scan_counter::feed(const std::uint8_t* data, std::size_t size) {
    const std::uint8_t* const end = data + size;
    // done() is asked before each run or byte, so the rest of a chunk stays unread once the count
    // is settled.
    while (data < end && !done()) {
        switch (state_) {
        case state::between:
        case state::data:
            data = skip_to_marker(data, end);
            break;
        case state::segment:
            data = pass_over_segment(data, end);
            break;
        default:
            step(*data++);
            break;
        }
    }
    return !done();
}

const std::uint8_t* jpeg_scan_counter::skip_to_marker(const std::uint8_t* at,
                                                      const std::uint8_t* end) {
    const void* found = std::memchr(at, 0xFF, static_cast<std::size_t>(end - at));
    if (found == nullptr)
        return end;
    // The new state remembers where the 0xFF stood, because the byte after it means different
    // things between segments and in compressed data. When none is found the state stays and the
    // whole chunk is used up.
    state_ = state_ == state::between ? state::marker : state::data_marker;
    return static_cast<const std::uint8_t*>(found) + 1;
}

const std::uint8_t* jpeg_scan_counter::pass_over_segment(const std::uint8_t* at,
                                                         const std::uint8_t* end) {
    // A segment may go on beyond the chunk: with 5000 bytes left and 1000 at hand, 4000 remain and
    // the state stays at segment for the next call.
    const std::size_t passed = std::min(left_, static_cast<std::size_t>(end - at));
    left_ -= passed;
    end_segment_if_read();
    return at + passed;
}

void jpeg_scan_counter::step(std::uint8_t byte) {
    switch (state_) {
    case state::marker:
        // 0x00 after 0xFF is no marker, so the search goes on; a further 0xFF is a fill byte, and
        // the state waits for the code behind it.
        if (byte == 0x00)
            state_ = state::between;
        else if (byte != 0xFF)
            start_marker(byte);
        break;
    case state::length_high:
        left_ = static_cast<std::size_t>(byte) << 8;
        state_ = state::length_low;
        break;
    case state::length_low:
        left_ |= byte;
        // The length counts its own two bytes: 0x00 0x11 is 17, which leaves 15 to pass over. A
        // length of 0 or 1 is taken as an empty segment, as the subtraction would wrap to a huge
        // number.
        left_ = left_ >= 2 ? left_ - 2 : 0;
        end_segment_if_read();
        break;
    case state::data_marker:
        // A stuffed zero and the restart markers 0xD0 to 0xD7 belong to the compressed data, so
        // the scan goes on. Any other code ends it and starts a segment of its own.
        if (byte == 0x00 || (byte >= 0xD0 && byte <= 0xD7))
            state_ = state::data;
        else if (byte != 0xFF)
            start_marker(byte);
        break;
    default: // the runs are passed over by feed
        break;
    }
}

void jpeg_scan_counter::start_marker(std::uint8_t code) {
    marker_ = code;
    if (code == 0xD9)
        state_ = state::end;
    else if (code == 0x01 || (code >= 0xD0 && code <= 0xD8))
        state_ = state::between; // no length follows
    else
        state_ = state::length_high;
}

void jpeg_scan_counter::end_segment_if_read() {
    if (left_ > 0) {
        state_ = state::segment;
    } else if (marker_ == 0xDA) {
        // A scan counts as soon as its header (marker 0xDA) has been read in full, whether or not
        // data follow. After any other segment the next marker is looked for.
        ++scans_;
        state_ = state::data;
    } else {
        state_ = state::between;
    }
}

int count_jpeg_scans(std::string_view bytes, int stop_after) {
    jpeg_scan_counter counter(stop_after);
    counter.feed(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    return counter.scans();
}

int count_jpeg_file_scans(const std::string& path, int stop_after) {
    // The pointer closes the file on every way out, including an exception, and calls nothing if
    // opening failed.
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(open_for_reading(path),
                                                               &std::fclose);
    if (!file)
        throw file_open_error(path);
    jpeg_scan_counter counter(stop_after);
    std::array<std::uint8_t, 1 << 16> chunk;
    std::size_t got = 0;
    while ((got = std::fread(chunk.data(), 1, chunk.size(), file.get())) > 0)
        if (!counter.feed(chunk.data(), got))
            break;
    return counter.scans();
}

// The library keeps each component's blocks, rounded up to whole MCUs, as
// 64 coefficients of JCOEF.
std::size_t coefficient_bytes(const jpeg_decompress_struct& d) {
    // Needs the header to have been read, which fills in the components' sizes. A component of 5
    // by 3 blocks with sampling factors 2 and 2 is kept as 6 by 4, so 24 blocks of 64 two-byte
    // coefficients make 3072 bytes.
    std::size_t blocks = 0;
    for (int c = 0; c < d.num_components; ++c) {
        const jpeg_component_info& comp = d.comp_info[c];
        const auto round_up = [](std::size_t n, int factor) {
            // A factor of 0 or less counts as 1, which avoids a division by zero.
            const auto f = static_cast<std::size_t>(factor > 0 ? factor : 1);
            return (n + f - 1) / f * f;
        };
        blocks += round_up(comp.width_in_blocks, comp.h_samp_factor) *
                  round_up(comp.height_in_blocks, comp.v_samp_factor);
    }
    return blocks * DCTSIZE2 * sizeof(JCOEF);
}

std::size_t coefficient_limit(std::uint64_t file_size) {
    // Compared by division, because the product could overflow for a huge file size; the
    // multiplication runs only when its result is known to stay within the maximum.
    const std::uint64_t per_file =
        file_size > max_coefficient_limit / coefficient_bytes_per_file_byte
            ? max_coefficient_limit
            : file_size * coefficient_bytes_per_file_byte;
    // The lower bound gives small files a fixed allowance, however little their size would grant.
    return static_cast<std::size_t>(
        std::clamp<std::uint64_t>(per_file, min_coefficient_limit, max_coefficient_limit));
}

namespace {

std::string the_picture(const std::string& name) {
    return name.empty() ? "Das Bild" : "Das Bild " + name;
}

} // namespace

std::string too_many_scans_message(const std::string& name) {
    return the_picture(name) + " ist ungewöhnlich aufgebaut (mehr als " +
           std::to_string(max_jpeg_scans) + " Teilbilder) und wird nicht geladen.";
}

std::string too_much_memory_message(const std::string& name, std::size_t limit) {
    // Shifting by 20 turns bytes into whole MB, rounded down: 314572800 is shown as 300.
    return the_picture(name) + " bräuchte zum Laden mehr als " + std::to_string(limit >> 20) +
           " MB Speicher und wird nicht geladen.";
}

} // namespace korvana
