#include "pictures/jpeg_limits.h"

#include "store/error.h"
#include "store/files.h"

#include <array>
#include <cstdint>
#include <memory>

namespace korvana {

namespace {

// Walks the marker structure byte by byte, so that a file can be fed in
// pieces. Between segments, bytes up to the next 0xFF are skipped as the
// library skips them; after a scan's header, the compressed data run to the
// first marker that is neither a stuffed zero, a fill byte nor a restart.
class scan_counter {
public:
    explicit scan_counter(int stop_after) : stop_after_(stop_after) {}

    // False once counting is over (the end of the picture, or too many).
    bool feed(const std::uint8_t* data, std::size_t size) {
        for (std::size_t i = 0; i < size && !done(); ++i)
            step(data[i]);
        return !done();
    }
    int scans() const { return scans_; }

private:
    enum class state { between, marker, length_high, length_low, segment, data, data_marker, end };

    bool done() const { return state_ == state::end || scans_ > stop_after_; }

    void step(std::uint8_t byte) {
        switch (state_) {
        case state::between:
            if (byte == 0xFF)
                state_ = state::marker;
            break;
        case state::marker:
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
            left_ = left_ >= 2 ? left_ - 2 : 0;
            end_segment_if_read();
            break;
        case state::segment:
            --left_;
            end_segment_if_read();
            break;
        case state::data:
            if (byte == 0xFF)
                state_ = state::data_marker;
            break;
        case state::data_marker:
            if (byte == 0x00 || (byte >= 0xD0 && byte <= 0xD7))
                state_ = state::data;
            else if (byte != 0xFF)
                start_marker(byte);
            break;
        case state::end:
            break;
        }
    }

    void start_marker(std::uint8_t code) {
        marker_ = code;
        if (code == 0xD9)
            state_ = state::end;
        else if (code == 0x01 || (code >= 0xD0 && code <= 0xD8))
            state_ = state::between; // no length follows
        else
            state_ = state::length_high;
    }

    void end_segment_if_read() {
        if (left_ > 0) {
            state_ = state::segment;
        } else if (marker_ == 0xDA) {
            ++scans_;
            state_ = state::data;
        } else {
            state_ = state::between;
        }
    }

    int stop_after_;
    state state_ = state::between;
    std::uint8_t marker_ = 0;
    std::size_t left_ = 0;
    int scans_ = 0;
};

} // namespace

int count_jpeg_scans(std::string_view bytes, int stop_after) {
    scan_counter counter(stop_after);
    counter.feed(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    return counter.scans();
}

int count_jpeg_file_scans(const std::string& path, int stop_after) {
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(open_for_reading(path),
                                                               &std::fclose);
    if (!file)
        throw file_open_error(path);
    scan_counter counter(stop_after);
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
    std::size_t blocks = 0;
    for (int c = 0; c < d.num_components; ++c) {
        const jpeg_component_info& comp = d.comp_info[c];
        const auto round_up = [](std::size_t n, int factor) {
            const auto f = static_cast<std::size_t>(factor > 0 ? factor : 1);
            return (n + f - 1) / f * f;
        };
        blocks += round_up(comp.width_in_blocks, comp.h_samp_factor) *
                  round_up(comp.height_in_blocks, comp.v_samp_factor);
    }
    return blocks * DCTSIZE2 * sizeof(JCOEF);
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

std::string too_much_memory_message(const std::string& name) {
    return the_picture(name) + " bräuchte zum Laden mehr als " +
           std::to_string(max_coefficient_bytes >> 20) + " MB Speicher und wird nicht geladen.";
}

} // namespace korvana
