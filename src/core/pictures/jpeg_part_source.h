#pragma once
// A JPEG file served to the library in 64 KiB chunks read with stdio: the
// whole file, or runs of its MCU rows as one picture of their own. Runs are
// served as the file's header with the runs' height, then the entropy data of
// each run (read with stdio seeks), each later run with the restart marker in
// front of it, then the end-of-image marker. Runs start and end at restart
// intervals, so the library sees whole intervals, each behind a marker, and
// the runs stacked one on the other. The markers were checked when the map
// was made; their numbers go on from the file's, so any restart marker is
// taken as the one expected.

#include "pictures/jpeg_restarts.h"
#include "pictures/sampling_plan.h"

#include <cstdint>
#include <cstdio> // jpeglib.h needs FILE and size_t declared first
#include <string>
#include <vector>

#include <jpeglib.h>

namespace korvana {

class jpeg_reader;
struct jpeg_info;

// Bytes [from, to) of the file.
struct byte_range {
    std::int64_t from;
    std::int64_t to;
};

struct jpeg_file_part {
    std::string header; // with the part's height
    std::vector<byte_range> pieces;
    int height = 0;
    // The whole file, read as the library's own stdio source reads it (in
    // larger chunks, so that its fast Huffman decoding applies more often):
    // no header of its own, the data to the file's end, an empty file an
    // error, an end met early warned of, restart markers as the file has them.
    bool whole_file = false;
};

jpeg_file_part whole_file_part();

// The MCU rows of `runs` (in order, none touching the next) of the map's
// file; every run's first and end row must start restart intervals (the row
// past the last does).
jpeg_file_part file_part(const restart_map& map, int image_height,
                         const std::vector<mcu_run>& runs);

// Opens the part of the file at `path` in `reader` and reads its header,
// which must be the file's `info` with the part's height; a file changed
// since `info` was read is refused (changed_while_read_error).
void open_checked_part(jpeg_reader& reader, const std::string& path, const jpeg_info& info,
                       jpeg_file_part part);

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
    std::size_t piece_ = 0; // the piece being read
    std::int64_t at_ = -1;  // the next offset of it to read; -1 before seeking
    std::vector<JOCTET> buffer_;
    bool read_any_ = false;
};

} // namespace korvana
