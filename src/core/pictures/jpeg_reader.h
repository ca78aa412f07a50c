#pragma once
// Reading JPEG files with libjpeg: the header, then rows at full size with the
// floating-point inverse DCT, block smoothing and fancy upsampling.

#include "pictures/idct_filter.h"
#include "pictures/jpeg_buffer_pages.h"
#include "pictures/jpeg_guard.h"
#include "pictures/jpeg_restarts.h"
#include "pictures/picture.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace korvana {

class jpeg_part_source;
struct jpeg_file_part;

// How the decoded samples of a pixel become red, green and blue.
enum class jpeg_colors {
    grey,          // one sample, shown as plain grey
    rgb,           // three samples
    cmyk,          // four samples
    inverted_cmyk, // four samples stored inverted, as Adobe writes them
};

// The inverse DCT: the floating-point one, or the library's accurate integer
// one, which gives the same samples on every platform and with or without
// the library's SIMD code.
enum class jpeg_idct { floating_point, integer };

struct jpeg_info {
    int width = 0; // as stored
    int height = 0;
    int orientation = 1; // Exif orientation, 1 to 8
    jpeg_colors colors = jpeg_colors::rgb;
    bool multiple_scans = false; // progressive or not interleaved: decoded whole first
    int mcu_height = 8;          // stored rows per MCU row
    // A component has fewer rows than the picture: its fancy upsampling then
    // takes the first and last row of an MCU row from the MCU rows beside it.
    bool upsampled_vertically = false;
    bool operator==(const jpeg_info&) const = default;
};

// The planes of a YCbCr file as raw decoding gives them: luminance at full
// size, both chrominance components at 1 / h_factor of its width and
// 1 / v_factor of its height.
struct jpeg_raw_layout {
    int h_factor = 1;      // 1 or 2
    int v_factor = 1;      // 1 or 2
    int luma_stride = 0;   // samples in a decoded luminance row
    int chroma_stride = 0; // in a decoded chrominance row
    int chroma_width = 0;  // chrominance samples of the picture in a row
    int chroma_height = 0; // and rows
    bool repeated = false; // upsampled by repeating samples, not with the triangle filter
};

class jpeg_reader {
public:
    jpeg_reader();
    ~jpeg_reader();
    jpeg_reader(const jpeg_reader&) = delete;
    jpeg_reader& operator=(const jpeg_reader&) = delete;

    // Reads the file as the library's stdio source would, in larger chunks
    // (see whole_file_part); file_open_error when it is missing, a folder or
    // unreadable.
    void open_file(const std::string& path);
    // Reads bytes that stay alive as long as the reader; `name` names them
    // in refusals.
    void open_bytes(std::string_view bytes, const std::string& name = {});
    // Reads a part of the file as a picture of its own (see jpeg_part_source.h).
    void open_file_part(const std::string& path, jpeg_file_part part);

    // Reads the header; a source above max_source_pixels is refused with a
    // clear error, and so is a multi-scan file beyond the bounds of
    // jpeg_limits.h for its size (before any of it is decoded).
    const jpeg_info& read_header();
    // The MCUs of a header read, where its restart markers can serve to start
    // decoding in the middle: a single sequential Huffman scan of every
    // component, a greyscale one at full sampling. Otherwise restart_interval
    // is 0.
    jpeg_scan_shape scan_shape() const;
    // Starts decoding at full size, or reduced by libjpeg's scaling to 1 /
    // scale_denom (1, 2, 4 or 8); rows come from the top.
    void start(int scale_denom = 1, jpeg_idct idct = jpeg_idct::floating_point);
    // The size of the decoded rows once started.
    int output_width() const { return static_cast<int>(d_.output_width); }
    int output_height() const { return static_cast<int>(d_.output_height); }
    int next_row() const { return static_cast<int>(d_.output_scanline); }
    // Starts decoding at full size with raw planes instead of rows where the
    // library's fancy upsampling and colour conversion can be reproduced
    // exactly from them (see ycc_decoding.h, raw_rows.h): a single-scan YCbCr
    // file with luminance at full sampling and chrominance at 4:4:4, 4:2:2
    // or 4:2:0, when `decodes_most` of its MCU rows (passing over rows costs
    // a little more with raw planes) or when its chrominance is two samples
    // wide or less (there the library's skipping gives rows unlike a full
    // decode). Elsewhere starts as start() does. raw() tells which.
    void start_for_sampling(bool decodes_most = true);
    bool raw() const { return raw_; }
    jpeg_raw_layout raw_layout() const;
    // Of a raw start, component c's samples read only in the block columns
    // b where needed[b] is not 0 (see idct_filter.h; until set, all of them).
    void need_columns(int component, std::vector<std::uint8_t> needed);
    // Decodes the next MCU row of a raw start, component c's rows at
    // planes[c]: those of its block rows r with bit r of block_rows[c] set,
    // in the columns needed; the others may be left as they were.
    void read_raw(std::uint8_t** const planes[3], const unsigned block_rows[3]);
    // Passes over the next MCU row of a raw start, entropy-decoded only.
    void pass_raw();
    // Passes over rows without producing their pixels.
    void skip_rows(int count);
    // Decodes the next row: width pixels of samples_per_pixel() samples.
    const std::uint8_t* read_row();
    int samples_per_pixel() const { return d_.output_components; }
    // Reads the rest of the data after the last row.
    void finish();
    // Passes over the rows not read yet and reads the data after them, so
    // that damage anywhere in the file is noted.
    void read_to_end();
    // True once the library has warned that the data end early or are
    // corrupt (see means_damaged_data); decoding goes on regardless.
    bool damaged() const { return errors_.damage_code != 0; }
    // Decodes every row of a started reader as red, green and blue (no
    // orientation applied), then finishes.
    picture read_picture();

private:
    void check_bounds();
    bool raw_suits() const;
    bool narrow_chroma() const;

    jpeg_errors errors_;
    jpeg_buffer_pages buffer_pages_;
    jpeg_decompress_struct d_{};
    std::FILE* file_ = nullptr;
    std::unique_ptr<jpeg_part_source> part_;
    std::string path_;       // of an opened file
    std::string_view bytes_; // or the bytes opened
    std::string name_;       // the file in messages
    std::uint64_t file_size_ = 0;
    jpeg_info info_;
    std::vector<std::uint8_t> row_;
    bool raw_ = false;
    idct_filter idct_filter_;
    std::vector<std::uint8_t*> no_rows_; // where passed-over rows would go: nowhere
};

// The red, green and blue of one decoded pixel.
inline void rgb_of(const std::uint8_t* samples, jpeg_colors colors, std::uint8_t* rgb) {
    switch (colors) {
    case jpeg_colors::grey:
        rgb[0] = rgb[1] = rgb[2] = samples[0];
        break;
    case jpeg_colors::rgb:
        std::memcpy(rgb, samples, 3);
        break;
    case jpeg_colors::inverted_cmyk:
        for (int i = 0; i < 3; ++i)
            rgb[i] = static_cast<std::uint8_t>((samples[i] * samples[3] + 127) / 255);
        break;
    case jpeg_colors::cmyk:
        for (int i = 0; i < 3; ++i)
            rgb[i] =
                static_cast<std::uint8_t>(((255 - samples[i]) * (255 - samples[3]) + 127) / 255);
        break;
    }
}

// The whole picture as stored (no orientation applied), decoded row by row.
// Damaged data decode as far as they go; `damaged`, when given, tells whether
// they were. `name` names the file in refusals.
picture decode_jpeg(std::string_view bytes, bool* damaged = nullptr, const std::string& name = {});

} // namespace korvana
