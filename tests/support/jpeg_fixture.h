#pragma once
// JPEG files made in the tests with libjpeg, in the variants the program must
// read: sampling, progressive, greyscale, CMYK, Exif orientation, restarts.

#include "file_helpers.h"
#include "pictures/picture.h"

#include <cstdint>
#include <string>

namespace korvana::test {

struct jpeg_options {
    int quality = 92;
    int luma_h = 2; // sampling of the first component; 1 x 1 gives 4:4:4
    int luma_v = 2;
    bool progressive = false;
    bool grey = false;
    enum { no_cmyk, adobe_ycck, plain_cmyk } cmyk = no_cmyk;
    int exif_orientation = 0; // 0: no Exif block
    bool exif_little_endian = false;
    int restart_rows = 0; // a restart marker every this many MCU rows
    int restart_mcus = 0; // or every this many MCUs
    // A progressive script of this many scans (grey only; up to 694): the DC
    // scan, then each AC coefficient alone, by successive approximation.
    int scans = 0;
};

std::string make_jpeg(const picture& p, const jpeg_options& options = {});

// Smooth fields with edges and a little noise, the same for the same size.
picture photo_picture(int width, int height);
picture solid_picture(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b);

// A JPEG file damaged in the middle of its compressed data: cut off there,
// or with a run of bytes there overwritten with codes no table holds.
std::string truncated_jpeg(const std::string& bytes);
std::string corrupted_jpeg(const std::string& bytes);

// The file with restart marker `index` (0 for the first) numbered one higher,
// or left out.
std::string renumbered_restart(const std::string& bytes, int index);
std::string without_restart(const std::string& bytes, int index);

// The file with its frame header claiming another size; the data stay those
// of the original size.
std::string with_claimed_size(const std::string& bytes, int width, int height);

// The two crafted files: a small grey progressive file of `scans` scans, and
// a progressive CMYK file under 1 KB whose header claims 10000 x 10000.
std::string many_scans_jpeg(int scans, int side = 64);
std::string huge_cmyk_header_jpeg();

// What the header of a JPEG says, read with the library directly.
struct jpeg_facts {
    int width = 0;
    int height = 0;
    int components = 0;
    bool jfif = false;
    int jfif_major = 0;
    int jfif_minor = 0;
    int density_unit = -1;
    int x_density = 0;
    int y_density = 0;
    bool progressive = false;
    bool arithmetic = false;
    bool baseline_marker = false; // an SOF0 segment
    int restart_interval = -1;
    int sampling[3][2] = {};
    int luma_quant_dc = 0;
};
jpeg_facts read_facts(const std::string& bytes);

} // namespace korvana::test
