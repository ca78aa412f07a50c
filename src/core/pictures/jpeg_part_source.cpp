/*
 * Describes what to read from a JPEG file as a header plus byte ranges, and feeds those bytes to
 * libjpeg through its source manager callbacks. The library calls fill when its buffer is empty,
 * and fill_next moves from the header through the pieces to the end marker, handing over one
 * buffer a call; skip drives the same walk. The FILE is borrowed, and its position must not be
 * moved by others between calls, as a seek is made only where a piece starts.
 */
#include "pictures/jpeg_part_source.h"

#include "pictures/jpeg_reader.h"
#include "store/error.h"

#include <jerror.h>

#include <algorithm>

namespace korvana {

namespace {

constexpr std::size_t chunk = std::size_t{1} << 16;
const JOCTET end_of_image[] = {0xFF, JPEG_EOI};

} // namespace

jpeg_file_part file_part(const restart_map& map, int image_height,
                         const std::vector<mcu_run>& runs) {
    const int mcu_height = map.shape.mcu_height;
    jpeg_file_part part;
    for (const mcu_run& run : runs) {
        // The picture's last MCU row may be cut short, so the end is held to the image height:
        // with 16-row MCUs and 100 rows, the run from 5 to 7 adds min(100, 112) - 80 = 20 rows.
        part.height += std::min(image_height, run.end * mcu_height) - run.first * mcu_height;
        const auto first = static_cast<std::size_t>(run.first);
        // The first piece follows the header directly and so starts behind its marker; later ones
        // start at theirs, which parts them from the interval before.
        part.pieces.push_back({part.pieces.empty() ? map.data_at[first] : map.marker_at[first],
                               map.marker_at[static_cast<std::size_t>(run.end)]});
    }
    part.header = map.header;
    // The header stores the height as two bytes, high one first: 300 becomes 0x01, 0x2C.
    part.header[map.height_at] = static_cast<char>(part.height >> 8 & 0xFF);
    part.header[map.height_at + 1] = static_cast<char>(part.height & 0xFF);
    return part;
}

jpeg_file_part whole_file_part() {
    jpeg_file_part part;
    part.pieces.push_back({0, -1});
    part.whole_file = true;
    return part;
}

void open_checked_part(jpeg_reader& reader, const std::string& path, const jpeg_info& info,
                       jpeg_file_part part) {
    jpeg_info expected = info;
    // Taken before the part is moved into the reader.
    expected.height = part.height;
    reader.open_file_part(path, std::move(part));
    if (!(reader.read_header() == expected))
        throw changed_while_read_error(path);
}

jpeg_part_source::jpeg_part_source(std::FILE* file, jpeg_file_part part)
    : file_(file), part_(std::move(part)) {}

void jpeg_part_source::attach(jpeg_decompress_struct& d) {
    mgr_.init_source = init;
    mgr_.fill_input_buffer = fill;
    mgr_.skip_input_data = skip;
    mgr_.resync_to_restart = resync;
    mgr_.term_source = term;
    mgr_.next_input_byte = nullptr;
    // An empty buffer makes the library call fill before it reads its first byte.
    mgr_.bytes_in_buffer = 0;
    d.src = &mgr_;
}

boolean jpeg_part_source::fill(j_decompress_ptr d) {
    return reinterpret_cast<jpeg_part_source*>(d->src)->fill_next(d);
}

// The header, the pieces' data in chunks, then the end marker. Data that
// cannot be read (the file was cut meanwhile) end there, with the library's
// warning of a premature end, as its own stdio source does.
boolean jpeg_part_source::fill_next(j_decompress_ptr d) {
    if (phase_ == phase::header) {
        phase_ = phase::data;
        if (!part_.header.empty()) {
            mgr_.next_input_byte = reinterpret_cast<const JOCTET*>(part_.header.data());
            mgr_.bytes_in_buffer = part_.header.size();
            return TRUE;
        }
    }
    while (phase_ == phase::data && piece_ < part_.pieces.size()) {
        const byte_range piece = part_.pieces[piece_];
        if (at_ < 0) {
            at_ = piece.from;
            if (buffer_.empty())
                buffer_.resize(chunk);
            if (std::fseek(file_, static_cast<long>(at_), SEEK_SET) != 0)
                break;
        }
        if (piece.to >= 0 && at_ >= piece.to) {
            ++piece_;
            at_ = -1;
            continue;
        }
        // A piece of 100000 bytes is read as 65536 and then 34464, never into the bytes behind it.
        const auto wanted = piece.to < 0 ? chunk
                                         : static_cast<std::size_t>(std::min<std::int64_t>(
                                               static_cast<std::int64_t>(chunk), piece.to - at_));
        const std::size_t got = std::fread(buffer_.data(), 1, wanted, file_);
        // Leaving the loop here keeps piece_ short of the end, by which the check below knows that
        // data are missing.
        if (got == 0)
            break;
        read_any_ = true;
        at_ += static_cast<std::int64_t>(got);
        mgr_.next_input_byte = buffer_.data();
        mgr_.bytes_in_buffer = got;
        return TRUE;
    }
    if (part_.whole_file && !read_any_)
        ERREXIT(d, JERR_INPUT_EMPTY);
    if (phase_ == phase::end || piece_ < part_.pieces.size())
        WARNMS(d, JWRN_JPEG_EOF); // cut short, or asked again after the end
    phase_ = phase::end;
    mgr_.next_input_byte = end_of_image;
    mgr_.bytes_in_buffer = sizeof end_of_image;
    return TRUE;
}

void jpeg_part_source::skip(j_decompress_ptr d, long count) {
    auto* self = reinterpret_cast<jpeg_part_source*>(d->src);
    jpeg_source_mgr& m = self->mgr_;
    // A skip may span several buffers. The end phase stops the loop, since refilling there yields
    // just the two marker bytes again and a huge count would keep it turning.
    while (count > static_cast<long>(m.bytes_in_buffer) && self->phase_ != phase::end) {
        count -= static_cast<long>(m.bytes_in_buffer);
        self->fill_next(d);
    }
    const auto passed = std::min(m.bytes_in_buffer, static_cast<std::size_t>(std::max(0L, count)));
    m.next_input_byte += passed;
    m.bytes_in_buffer -= passed;
}

// Any restart marker is the one expected (see the header); anything else is
// resynchronised as the library does it.
boolean jpeg_part_source::resync(j_decompress_ptr d, int desired) {
    if (!reinterpret_cast<const jpeg_part_source*>(d->src)->part_.whole_file &&
        d->unread_marker >= JPEG_RST0 && d->unread_marker <= JPEG_RST0 + 7) {
        // Clearing the marker tells the library that it has been consumed, so decoding goes on
        // with the interval behind it.
        d->unread_marker = 0;
        return TRUE;
    }
    return jpeg_resync_to_restart(d, desired);
}

} // namespace korvana
