// The stored picture's chrominance fitted to the decoder's upsampling: the
// model of that upsampling against the library's own, and what a decoder
// shows of the stored file.
#include "jpeg_fixture.h"
#include "pictures/chroma_fit.h"
#include "pictures/jpeg_reader.h"
#include "pictures/jpeg_writer.h"

#include <gtest/gtest.h>
#include <jpeglib.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace korvana::test {
namespace {

// A file's chrominance planes as stored, and as the library shows them at
// full size (decoded to YCbCr with its default upsampling).
struct decoded_chroma {
    // Length of a row in the stored planes, padded to whole blocks of 8 samples. For a picture 301
    // pixels wide with halved chrominance, 151 samples are used and a row is 152 long.
    int chroma_width = 0;
    int used_width = 0, used_height = 0;
    // Rows of chroma_width samples, padding included, in whole bands of 8 rows, so there may be
    // more rows than used_height.
    std::vector<std::uint8_t> stored[2];
    // One sample per picture pixel, without padding.
    std::vector<std::uint8_t> shown[2];
};

// Leaves the decoder after the header, where the caller may still set output options. The decoder
// keeps pointers to err and to the bytes, so both must outlive it. The standard error handler ends
// the process on a fatal error, so only valid files belong here.
void start(jpeg_decompress_struct& d, jpeg_error_mgr& err, const std::string& bytes) {
    d.err = jpeg_std_error(&err);
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&d, TRUE);
}

decoded_chroma decode_chroma(const std::string& bytes) {
    decoded_chroma out;
    jpeg_decompress_struct d{};
    jpeg_error_mgr err{};
    start(d, err, bytes);
    // Raw output skips upsampling and colour conversion and hands out the planes at their stored
    // size.
    d.raw_data_out = TRUE;
    jpeg_start_decompress(&d);
    out.chroma_width = static_cast<int>(d.comp_info[1].width_in_blocks) * DCTSIZE;
    out.used_width = static_cast<int>(d.comp_info[1].downsampled_width);
    out.used_height = static_cast<int>(d.comp_info[1].downsampled_height);
    const int luma_width = static_cast<int>(d.comp_info[0].width_in_blocks) * DCTSIZE;
    // One raw read delivers a full row of MCUs: 16 luma rows and 8 of each chroma plane. These
    // buffers therefore fit only files with chrominance halved in both directions. The luma is
    // read because the library delivers all planes together, and is then dropped.
    std::vector<std::uint8_t> luma(static_cast<std::size_t>(luma_width) * 16);
    std::vector<std::uint8_t> chroma[2];
    for (auto& c : chroma)
        c.resize(static_cast<std::size_t>(out.chroma_width) * 8);
    // Each read advances output_scanline by 16. A height of 77 takes five reads and yields 40
    // chroma rows, of which 39 are used.
    while (d.output_scanline < d.output_height) {
        JSAMPROW rows[3][16];
        for (int k = 0; k < 16; ++k)
            rows[0][k] = luma.data() + static_cast<std::size_t>(k) * luma_width;
        for (int c = 0; c < 2; ++c)
            for (int k = 0; k < 8; ++k)
                rows[c + 1][k] = chroma[c].data() + static_cast<std::size_t>(k) * out.chroma_width;
        JSAMPARRAY planes[3] = {rows[0], rows[1], rows[2]};
        jpeg_read_raw_data(&d, planes, 16);
        // The next read overwrites the same buffers, so the band is appended before it.
        for (int c = 0; c < 2; ++c)
            out.stored[c].insert(out.stored[c].end(), chroma[c].begin(), chroma[c].end());
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);

    // Creating the decoder again clears the struct, and reading the header sets the defaults, so
    // raw output is off in this second pass.
    start(d, err, bytes);
    // Without the conversion to RGB the upsampled Cb and Cr values can be compared directly.
    d.out_color_space = JCS_YCbCr;
    jpeg_start_decompress(&d);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(d.output_width) * 3);
    while (d.output_scanline < d.output_height) {
        JSAMPROW r = row.data();
        jpeg_read_scanlines(&d, &r, 1);
        for (std::size_t x = 0; x < d.output_width; ++x)
            for (int c = 0; c < 2; ++c)
                out.shown[c].push_back(row[x * 3 + 1 + static_cast<std::size_t>(c)]);
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    return out;
}

// Peak signal-to-noise ratio in dB over all colour bytes; higher is closer. An error of 1 in every
// byte gives about 48.1 dB. Both pictures must have the same size, and equal ones give infinity.
double psnr(const picture& a, const picture& b) {
    double sum = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i) {
        const double e = static_cast<double>(a.pixels[i]) - b.pixels[i];
        sum += e * e;
    }
    return 10 * std::log10(255.0 * 255.0 * static_cast<double>(a.pixels.size()) / sum);
}

// Fine colour detail: stripes of red and blue two pixels wide over the photo.
picture colour_detail(int width, int height) {
    picture p = photo_picture(width, height);
    // The stripes repeat every six pixels and move two to the left every five rows: x = 0 and 1 in
    // row 0, x = 4 and 5 in row 5. Rows 4 and 5 share a row of halved chrominance, so some samples
    // cover two different patterns. Green keeps the value of the photo.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((x / 2 + y / 5) % 3 == 0) {
                std::uint8_t* px = p.row(y) + static_cast<std::size_t>(x) * 3;
                px[0] = 220;
                px[2] = 30;
            }
    return p;
}

TEST(chroma_fit, the_upsampling_is_what_the_library_shows) {
    // The first size fills whole MCUs of 16 x 16 pixels. The others leave padding or an odd last
    // column or row, where the upsampling must stop at the used samples and not read the padding.
    const int sizes[][2] = {{64, 48}, {301, 199}, {50, 77}, {33, 16}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size[0]) + " x " + std::to_string(size[1]));
        const decoded_chroma d = decode_chroma(encode_jpeg(colour_detail(size[0], size[1])));
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ(upsampled_chroma(d.stored[c], d.chroma_width, d.used_width, d.used_height,
                                       size[0], size[1]),
                      d.shown[c]);
    }
}

TEST(chroma_fit, colour_detail_comes_back_closer_than_with_averaged_chrominance) {
    for (const picture& p : {colour_detail(300, 200), photo_picture(300, 300)}) {
        const double fitted = psnr(decode_jpeg(encode_jpeg(p)), p);
        const double averaged = psnr(decode_jpeg(make_jpeg(p, {.quality = picture_quality})), p);
        // Half a decibel means that the squared error is at most about 0.89 of that with averaged
        // chrominance.
        EXPECT_GT(fitted, averaged + 0.5) << averaged;
    }
}

// Flat colours, the clipped ones among them, come back within the
// quantisation, also in pictures of a pixel or two.
TEST(chroma_fit, flat_colours_come_back) {
    const std::uint8_t colours[][3] = {{255, 255, 255}, {0, 0, 0},     {255, 0, 0},
                                       {0, 0, 255},     {20, 200, 40}, {250, 250, 5}};
    const int sizes[][2] = {{40, 24}, {1, 1}, {3, 2}, {2, 5}};
    for (const auto& size : sizes)
        for (const auto& c : colours) {
            SCOPED_TRACE(std::to_string(size[0]) + " x " + std::to_string(size[1]) + ": " +
                         std::to_string(c[0]) + "," + std::to_string(c[1]) + "," +
                         std::to_string(c[2]));
            const picture shown =
                decode_jpeg(encode_jpeg(solid_picture(size[0], size[1], c[0], c[1], c[2])));
            // The width is asserted first, because the loop below reads a pixel at a place worked
            // out from the expected size.
            ASSERT_EQ(shown.width, size[0]);
            for (int i = 0; i < 3; ++i)
                EXPECT_LE(std::abs(shown.at(size[0] / 2, size[1] / 2)[i] - c[i]), 3) << i;
        }
}

// The same file on every platform.
TEST(chroma_fit, the_stored_file_has_the_same_bytes_everywhere) {
    const std::string bytes = encode_jpeg(colour_detail(61, 45));
    // A 64-bit FNV-1a hash, which relies on unsigned arithmetic wrapping around. The cast to an
    // unsigned byte keeps the result the same where char is signed.
    std::uint64_t hash = 14695981039346656037ull;
    for (const char byte : bytes)
        hash = (hash ^ static_cast<std::uint8_t>(byte)) * 1099511628211ull;
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    // Any change to the encoder's output or to the test picture changes this value, so it must be
    // renewed together with an intended change.
    EXPECT_EQ(std::string(text), "d66c0dc590663c7d");
}

} // namespace
} // namespace korvana::test
