/*
 * Builds JPEG files in memory for decoder tests, reads their header facts back and damages them in
 * chosen ways. Synthetic pictures go through make_jpeg, which turns an options record into libjpeg
 * settings. The damaging functions take finished bytes and return a changed copy, finding their
 * spot by walking or searching for markers. Scan scripts and the Exif block are made by helpers
 * here, since the library has no ready call for them.
 */
#include "jpeg_fixture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <vector>

#include <jpeglib.h>

namespace korvana::test {

namespace {

// Limits first, because converting a double outside the byte's range is undefined. Fractions are
// cut off, so 254.9 gives 254.
std::uint8_t clamp_byte(double v) {
    return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

// Builds 44 bytes: the 6-byte Exif name, an 8-byte TIFF header, the entry count, two entries of 12
// bytes and a zero offset that ends the chain. Numbers follow the chosen byte order, the name does
// not.
std::string exif_block(int orientation, bool little_endian) {
    auto u16 = [&](std::string& s, int v) {
        const char hi = static_cast<char>(v >> 8 & 0xFF), lo = static_cast<char>(v & 0xFF);
        s += little_endian ? lo : hi;
        s += little_endian ? hi : lo;
    };
    auto u32 = [&](std::string& s, int v) {
        if (little_endian) {
            u16(s, v & 0xFFFF);
            u16(s, v >> 16);
        } else {
            u16(s, v >> 16);
            u16(s, v & 0xFFFF);
        }
    };
    // The length is given because the name ends in two NULs, which a plain C string would lose.
    std::string s("Exif\0\0", 6);
    s += little_endian ? "II" : "MM";
    u16(s, 42);
    // Offset of the entry list, counted from the "II" or "MM" and not from the Exif name: 2 + 2 +
    // 4 = 8.
    u32(s, 8);
    u16(s, 2); // two entries: a resolution-unit tag first, then the orientation
    u16(s, 0x0128);
    u16(s, 3);
    u32(s, 1);
    u16(s, 2);
    u16(s, 0);
    // An entry is tag, type (3 is a 16-bit number), count and a 4-byte value field. A short value
    // sits at the front of that field in both byte orders, hence the zero after it: orientation 6
    // is 06 00 00 00 or 00 06 00 00. Standing second, it is missed by a reader that looks at the
    // first entry alone.
    u16(s, 0x0112);
    u16(s, 3);
    u32(s, 1);
    u16(s, orientation);
    u16(s, 0);
    u32(s, 0);
    return s;
}

// The middle of the compressed data: halfway between the end of the (first)
// start-of-scan segment and the end-of-image marker.
std::size_t middle_of_scan(const std::string& bytes) {
    const std::size_t sos = bytes.find("\xFF\xDA");
    if (sos == std::string::npos || sos + 4 > bytes.size())
        throw std::runtime_error("no start of scan");
    // The length counts its own two bytes but not the marker. With the marker at 600 and length 12
    // the data starts at 614; in a file of 2616 bytes the middle is 614 + (2616 - 2 - 614) / 2 =
    // 1614.
    const std::size_t length = static_cast<unsigned char>(bytes[sos + 2]) * 256u +
                               static_cast<unsigned char>(bytes[sos + 3]);
    const std::size_t data = sos + 2 + length;
    return data + (bytes.size() - 2 - data) / 2;
}

// Each AC coefficient starts at its highest bits (Al 10) and is refined one
// bit at a time down to 0: 11 scans each.
std::vector<jpeg_scan_info> many_scans(int count) {
    constexpr int top_bit = 10; // the most the library takes for 8-bit samples
    std::vector<jpeg_scan_info> scans;
    // The fields are component count, component list, first and last coefficient, and the previous
    // and new lowest bit. This scan sends the DC value whole, which must come before any AC scan.
    // All scans name component 0, so the script fits one-component pictures only.
    scans.push_back({1, {0}, 0, 0, 0, 0});
    for (int k = 1; k < DCTSIZE2 && static_cast<int>(scans.size()) < count; ++k) {
        scans.push_back({1, {0}, k, k, 0, top_bit});
        for (int al = top_bit; al > 0 && static_cast<int>(scans.size()) < count; --al)
            scans.push_back({1, {0}, k, k, al, al - 1});
    }
    // One DC scan and 63 coefficients of 11 scans allow 694 at most. A count of 12 ends exactly
    // after the first AC coefficient; one of 3 stops within it, and coefficients not reached are
    // absent from the file.
    if (static_cast<int>(scans.size()) != count)
        throw std::runtime_error("too many scans for one component");
    return scans;
}

// The offset of restart marker `index` in the compressed data.
std::size_t restart_at(const std::string& bytes, int index) {
    for (std::size_t at = bytes.find("\xFF\xDA"); at + 1 < bytes.size(); ++at) {
        const auto code = static_cast<unsigned char>(bytes[at + 1]);
        // Data bytes of 0xFF are followed by a stuffed zero, so these codes are real markers. The
        // index counts from 0 and drops only on a match, since && evaluates it last; it runs on
        // through later scans.
        if (static_cast<unsigned char>(bytes[at]) == 0xFF && code >= 0xD0 && code <= 0xD7 &&
            index-- == 0)
            return at;
    }
    throw std::runtime_error("no such restart marker");
}

} // namespace

std::string renumbered_restart(const std::string& bytes, int index) {
    std::string changed = bytes;
    const std::size_t at = restart_at(bytes, index) + 1;
    // The markers count D0 to D7 in a circle, so D3 becomes D4 and D7 becomes D0. The file keeps
    // its length.
    changed[at] = static_cast<char>(0xD0 + (static_cast<unsigned char>(bytes[at]) - 0xD0 + 1) % 8);
    return changed;
}

// The two neighbouring stretches of data run together, and the next marker carries a number one
// ahead of what a decoder expects.
std::string without_restart(const std::string& bytes, int index) {
    std::string changed = bytes;
    changed.erase(restart_at(bytes, index), 2);
    return changed;
}

// Walks the header's segments from the start-of-image marker to the frame.
std::string with_claimed_size(const std::string& bytes, int width, int height) {
    std::string changed = bytes;
    std::size_t at = 2;
    while (at + 9 < changed.size() && static_cast<unsigned char>(changed[at]) == 0xFF) {
        const auto code = static_cast<unsigned char>(changed[at + 1]);
        // Baseline, extended and progressive frames. Marker, length and precision take 5 bytes,
        // then height and width follow with the high byte first: 10000 is 27 10 in hex. Only the
        // claim changes, the compressed data still holds the old picture.
        if (code >= 0xC0 && code <= 0xC2) {
            changed[at + 5] = static_cast<char>(height >> 8);
            changed[at + 6] = static_cast<char>(height & 0xFF);
            changed[at + 7] = static_cast<char>(width >> 8);
            changed[at + 8] = static_cast<char>(width & 0xFF);
            return changed;
        }
        // The stored length leaves out the two marker bytes, hence the 2.
        at += 2 + static_cast<unsigned char>(changed[at + 2]) * 256u +
              static_cast<unsigned char>(changed[at + 3]);
    }
    throw std::runtime_error("no frame header");
}

// Grey, because the scan script covers a single component. More than 694 scans throw.
std::string many_scans_jpeg(int scans, int side) {
    jpeg_options options;
    options.grey = true;
    options.scans = scans;
    return make_jpeg(photo_picture(side, side), options);
}

// A tiny file with a huge claim: 10000 x 10000 pixels in four unsubsampled components. Progressive
// data makes a decoder keep the coefficients of the whole picture, at 2 bytes each about 800 MB.
std::string huge_cmyk_header_jpeg() {
    jpeg_options options;
    options.progressive = true;
    options.luma_h = options.luma_v = 1;
    options.cmyk = jpeg_options::plain_cmyk;
    return with_claimed_size(make_jpeg(photo_picture(8, 8), options), 10000, 10000);
}

// The end-of-image marker is lost along with the second half of the data.
std::string truncated_jpeg(const std::string& bytes) {
    return bytes.substr(0, middle_of_scan(bytes));
}

// 64 bytes of one bits (0xFF stuffed as 0xFF 0x00): no Huffman code is all
// ones, so the decoder meets codes it does not know. No marker arises.
std::string corrupted_jpeg(const std::string& bytes) {
    std::string damaged = bytes;
    std::size_t at = middle_of_scan(bytes);
    // After a 0xFF the next byte belongs to it, as a stuffed zero or a marker code. Stepping past
    // it keeps that pair whole.
    while (static_cast<unsigned char>(damaged[at - 1]) == 0xFF)
        ++at;
    // Up to 32 pairs, each read by the decoder as one byte of ones, so up to 256 one bits in a
    // row. The file's size stays the same.
    for (std::size_t i = 0; i < 64 && at + i + 2 < damaged.size(); i += 2)
        damaged.replace(at + i, 2, std::string("\xFF\x00", 2));
    return damaged;
}

std::string make_jpeg(const picture& p, const jpeg_options& o) {
    jpeg_compress_struct c{};
    // The standard handler prints the message and exits the process, so options the library
    // rejects end the whole test program.
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    // Starting from null makes the library allocate and enlarge the buffer itself; it belongs to
    // the caller afterwards.
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = static_cast<JDIMENSION>(p.width);
    c.image_height = static_cast<JDIMENSION>(p.height);
    const bool cmyk = o.cmyk != jpeg_options::no_cmyk;
    // Grey wins when both grey and a CMYK kind are set.
    c.input_components = o.grey ? 1 : cmyk ? 4 : 3;
    c.in_color_space = o.grey ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_RGB;
    // Needs the input colour space set above, and overwrites the other settings, so the options
    // can be applied only after it.
    jpeg_set_defaults(&c);
    if (o.cmyk == jpeg_options::plain_cmyk) {
        jpeg_set_colorspace(&c, JCS_CMYK);
        // Has to follow jpeg_set_colorspace, which switches the Adobe marker on for CMYK.
        c.write_Adobe_marker = FALSE;
    }
    // TRUE caps the quantisation values at 255, as baseline files need.
    jpeg_set_quality(&c, o.quality, TRUE);
    if (!o.grey) {
        // The other components keep their own factors, so for colour 2 and 1 here halve the chroma
        // across but not down.
        c.comp_info[0].h_samp_factor = o.luma_h;
        c.comp_info[0].v_samp_factor = o.luma_v;
    }
    // When both are given, the rows win: the library works out the interval from them for each
    // scan.
    c.restart_in_rows = o.restart_rows;
    c.restart_interval = static_cast<unsigned>(o.restart_mcus);
    if (o.progressive)
        jpeg_simple_progression(&c);
    // Declared outside the block because the library keeps only a pointer to it until compression
    // ends. Set after the simple progression, the script replaces that one.
    std::vector<jpeg_scan_info> script;
    if (o.scans > 0) {
        script = many_scans(o.scans);
        c.scan_info = script.data();
        c.num_scans = static_cast<int>(script.size());
    }
    jpeg_start_compress(&c, TRUE);
    // An extra marker is accepted only between the start and the first row. Zero means no Exif
    // block.
    if (o.exif_orientation != 0) {
        const std::string exif = exif_block(o.exif_orientation, o.exif_little_endian);
        jpeg_write_marker(&c, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(exif.data()),
                          static_cast<unsigned>(exif.size()));
    }
    // Four bytes a pixel is room enough for the widest case, CMYK.
    std::vector<std::uint8_t> row(static_cast<std::size_t>(p.width) * 4);
    for (int y = 0; y < p.height; ++y) {
        const std::uint8_t* from = p.row(y);
        for (int x = 0; x < p.width; ++x) {
            const std::uint8_t* px = from + x * 3;
            if (o.grey) {
                row[x] =
                    static_cast<std::uint8_t>((px[0] * 299 + px[1] * 587 + px[2] * 114) / 1000);
            } else if (cmyk) {
                // Black takes the share common to all three inks. Pixel (200, 100, 50) gives k 55
                // and inks 0, 127 and 191.
                const int k = 255 - std::max({px[0], px[1], px[2]});
                for (int i = 0; i < 3; ++i) {
                    // For pure black k is 255 and the divisor would be zero, so the inks are set
                    // to 0.
                    const int v = k == 255 ? 0 : (255 - px[i] - k) * 255 / (255 - k);
                    // Adobe files hold the inverted values; plain CMYK the values.
                    row[x * 4 + i] =
                        static_cast<std::uint8_t>(o.cmyk == jpeg_options::adobe_ycck ? 255 - v : v);
                }
                row[x * 4 + 3] =
                    static_cast<std::uint8_t>(o.cmyk == jpeg_options::adobe_ycck ? 255 - k : k);
            } else {
                row[x * 3] = px[0];
                row[x * 3 + 1] = px[1];
                row[x * 3 + 2] = px[2];
            }
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    // Flushes the remaining data; only then are `out` and `size` final. The bytes are copied
    // before the buffer is freed.
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::string bytes(reinterpret_cast<const char*>(out), size);
    std::free(out);
    return bytes;
}

// Waves, hard edges and noise give the encoder detail at many scales. The fixed seed makes a
// picture repeatable for the same size.
picture photo_picture(int width, int height) {
    picture p = white_picture(width, height);
    std::uint32_t seed = 12345;
    auto noise = [&] {
        // Relies on unsigned wraparound. Bits 24 to 27 give 0 to 15, shifted to -8 to 7.
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>(seed >> 24 & 15) - 8;
    };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Positions as fractions of the size, so the waves stretch with the picture, while the
            // tiles below keep their size in pixels.
            const double u = static_cast<double>(x) / width, v = static_cast<double>(y) / height;
            double r = 128 + 60 * std::sin(19 * u + 2 * v) + 30 * std::sin(40 * u * v + 1);
            double g = 120 + 50 * std::sin(15 * v + u) + 30 * std::cos(55 * u + 20 * v);
            double b = 110 + 70 * std::cos(4 * u + 7 * v) + 25 * std::sin(70 * u);
            // Darkens tiles of 37 x 23 pixels along diagonals: x 80 and y 70 give 2 + 3 = 5, which
            // is hit.
            if ((x / 37 + y / 23) % 5 == 0) {
                r *= 0.5;
                g *= 0.6;
            }
            const int n = noise();
            std::uint8_t* px = p.row(y) + x * 3;
            px[0] = clamp_byte(r + n);
            px[1] = clamp_byte(g + n);
            // The noise is subtracted here, so it varies the colour and not just the brightness.
            px[2] = clamp_byte(b - n);
        }
    return p;
}

picture solid_picture(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    picture p = white_picture(width, height);
    for (std::size_t i = 0; i < p.pixels.size(); i += 3) {
        p.pixels[i] = r;
        p.pixels[i + 1] = g;
        p.pixels[i + 2] = b;
    }
    return p;
}

// Reads the header as far as the first scan and decodes no pixels, so damage in the compressed
// data isn't noticed here.
jpeg_facts read_facts(const std::string& bytes) {
    jpeg_decompress_struct d{};
    jpeg_error_mgr err{};
    d.err = jpeg_std_error(&err);
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&d, TRUE);
    jpeg_facts f;
    f.width = static_cast<int>(d.image_width);
    f.height = static_cast<int>(d.image_height);
    f.components = d.num_components;
    f.jfif = d.saw_JFIF_marker;
    f.jfif_major = d.JFIF_major_version;
    f.jfif_minor = d.JFIF_minor_version;
    f.density_unit = d.density_unit;
    f.x_density = d.X_density;
    f.y_density = d.Y_density;
    f.progressive = d.progressive_mode;
    f.arithmetic = d.arith_code;
    f.restart_interval = static_cast<int>(d.restart_interval);
    // At most three components are noted; the fourth of a CMYK file is left out.
    for (int i = 0; i < d.num_components && i < 3; ++i) {
        f.sampling[i][0] = d.comp_info[i].h_samp_factor;
        f.sampling[i][1] = d.comp_info[i].v_samp_factor;
    }
    // The first value of table 0, which shrinks as quality rises; 0 when the file has no such
    // table.
    f.luma_quant_dc = d.quant_tbl_ptrs[0] ? d.quant_tbl_ptrs[0]->quantval[0] : 0;
    jpeg_destroy_decompress(&d);
    // The frame marker: FF C0 is baseline sequential.
    for (std::size_t i = 2; i + 1 < bytes.size();) {
        if (static_cast<unsigned char>(bytes[i]) != 0xFF)
            break;
        const auto marker = static_cast<unsigned char>(bytes[i + 1]);
        // Needs its own walk, because progressive_mode is false for extended sequential frames
        // too.
        if (marker == 0xC0)
            f.baseline_marker = true;
        if (marker == 0xDA)
            break;
        const auto len = static_cast<std::size_t>(static_cast<unsigned char>(bytes[i + 2]) << 8 |
                                                  static_cast<unsigned char>(bytes[i + 3]));
        i += 2 + len;
    }
    return f;
}

} // namespace korvana::test
