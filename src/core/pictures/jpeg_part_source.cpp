#include "pictures/jpeg_part_source.h"

#include <jerror.h>

#include <algorithm>

namespace korvana {

namespace {

constexpr std::size_t chunk = std::size_t{1} << 16;
const JOCTET end_of_image[] = {0xFF, JPEG_EOI};

} // namespace

jpeg_file_part file_part(const restart_map& map, int image_height, int first_row, int end_row) {
    const int mcu_height = map.shape.mcu_height;
    jpeg_file_part part;
    part.height = std::min(image_height, end_row * mcu_height) - first_row * mcu_height;
    part.header = map.header;
    part.header[map.height_at] = static_cast<char>(part.height >> 8 & 0xFF);
    part.header[map.height_at + 1] = static_cast<char>(part.height & 0xFF);
    part.data_from = map.data_at[static_cast<std::size_t>(first_row)];
    part.data_to = map.marker_at[static_cast<std::size_t>(end_row)];
    part.restart_shift = map.next_restart[static_cast<std::size_t>(first_row)];
    return part;
}

jpeg_part_source::jpeg_part_source(std::FILE* file, jpeg_file_part part)
    : file_(file), part_(std::move(part)), at_(part_.data_from) {}

void jpeg_part_source::attach(jpeg_decompress_struct& d) {
    mgr_.init_source = init;
    mgr_.fill_input_buffer = fill;
    mgr_.skip_input_data = skip;
    mgr_.resync_to_restart = resync;
    mgr_.term_source = term;
    mgr_.next_input_byte = nullptr;
    mgr_.bytes_in_buffer = 0;
    d.src = &mgr_;
}

boolean jpeg_part_source::fill(j_decompress_ptr d) {
    return reinterpret_cast<jpeg_part_source*>(d->src)->fill_next(d);
}

// The header, the data in chunks, then the end marker. Data that cannot be
// read (the file was cut meanwhile) end there, with the library's warning of
// a premature end, as its own stdio source does.
boolean jpeg_part_source::fill_next(j_decompress_ptr d) {
    if (phase_ == phase::header) {
        phase_ = phase::data;
        mgr_.next_input_byte = reinterpret_cast<const JOCTET*>(part_.header.data());
        mgr_.bytes_in_buffer = part_.header.size();
        return TRUE;
    }
    if (phase_ == phase::data && at_ < part_.data_to) {
        if (buffer_.empty()) {
            buffer_.resize(chunk);
            if (std::fseek(file_, static_cast<long>(at_), SEEK_SET) != 0)
                at_ = part_.data_to;
        }
        const auto wanted = static_cast<std::size_t>(
            std::min<std::int64_t>(static_cast<std::int64_t>(chunk), part_.data_to - at_));
        const std::size_t got =
            at_ < part_.data_to ? std::fread(buffer_.data(), 1, wanted, file_) : 0;
        if (got > 0) {
            at_ += static_cast<std::int64_t>(got);
            mgr_.next_input_byte = buffer_.data();
            mgr_.bytes_in_buffer = got;
            return TRUE;
        }
        WARNMS(d, JWRN_JPEG_EOF);
    } else if (phase_ == phase::end) {
        WARNMS(d, JWRN_JPEG_EOF); // asked again after the end
    }
    phase_ = phase::end;
    mgr_.next_input_byte = end_of_image;
    mgr_.bytes_in_buffer = sizeof end_of_image;
    return TRUE;
}

void jpeg_part_source::skip(j_decompress_ptr d, long count) {
    auto* self = reinterpret_cast<jpeg_part_source*>(d->src);
    jpeg_source_mgr& m = self->mgr_;
    while (count > static_cast<long>(m.bytes_in_buffer) && self->phase_ != phase::end) {
        count -= static_cast<long>(m.bytes_in_buffer);
        self->fill_next(d);
    }
    const auto passed = std::min(m.bytes_in_buffer, static_cast<std::size_t>(std::max(0L, count)));
    m.next_input_byte += passed;
    m.bytes_in_buffer -= passed;
}

// The library expects marker `desired` counted from the part's start; the
// file holds desired + shift. Any other marker is resynchronised as the
// library does it for the whole file.
boolean jpeg_part_source::resync(j_decompress_ptr d, int desired) {
    const auto* self = reinterpret_cast<jpeg_part_source*>(d->src);
    const int expected = (desired + self->part_.restart_shift) & 7;
    if (d->unread_marker == JPEG_RST0 + expected) {
        d->unread_marker = 0;
        return TRUE;
    }
    return jpeg_resync_to_restart(d, expected);
}

} // namespace korvana
