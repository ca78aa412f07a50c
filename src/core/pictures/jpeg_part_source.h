#pragma once
// A run of MCU rows of a JPEG file served to the library as a picture of its
// own: the file's header with the run's height, then the entropy data from
// the restart marker in front of the run to the one after it (read with stdio
// seeks), then the end-of-image marker. The library counts the restart
// markers from 0 again; the source tells it that the file's numbers, which
// go on from the run's first interval, are the ones it expects.

#include "pictures/jpeg_restarts.h"

#include <cstdint>
#include <cstdio> // jpeglib.h needs FILE and size_t declared first
#include <string>
#include <vector>

#include <jpeglib.h>

namespace korvana {

struct jpeg_file_part {
    std::string header; // with the part's height
    std::int64_t data_from = 0;
    std::int64_t data_to = 0;
    int restart_shift = 0; // the number of the file's first marker in the part
    int height = 0;
};

// MCU rows [first_row, end_row) of the map's file; both must start restart
// intervals (the row past the last does).
jpeg_file_part file_part(const restart_map& map, int image_height, int first_row, int end_row);

class jpeg_part_source {
public:
    jpeg_part_source(std::FILE* file, jpeg_file_part part);
    jpeg_part_source(const jpeg_part_source&) = delete;
    jpeg_part_source& operator=(const jpeg_part_source&) = delete;

    // Makes this the source of `d`; it must outlive the object's use of it.
    void attach(jpeg_decompress_struct& d);

private:
    static void init(j_decompress_ptr) {}
    static boolean fill(j_decompress_ptr d);
    static void skip(j_decompress_ptr d, long count);
    static boolean resync(j_decompress_ptr d, int desired);
    static void term(j_decompress_ptr) {}

    boolean fill_next(j_decompress_ptr d);

    jpeg_source_mgr mgr_{}; // first member: the library sees a jpeg_source_mgr*
    std::FILE* file_;
    jpeg_file_part part_;
    enum class phase { header, data, end } phase_ = phase::header;
    std::int64_t at_ = 0; // the next offset of the data to read
    std::vector<JOCTET> buffer_;
};

} // namespace korvana
