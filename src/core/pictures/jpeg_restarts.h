#pragma once
// Where a single-scan JPEG file's restart markers let decoding start: the
// file's header, and for each MCU row that begins a restart interval the
// place of its entropy data. Decoding from such a row needs nothing of the
// rows above it, since a restart resets every prediction.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace korvana {

// What the header says about the scan's MCUs (see jpeg_reader::scan_shape).
struct jpeg_scan_shape {
    unsigned restart_interval = 0; // MCUs per restart interval; 0: no restarts usable
    int mcus_per_row = 0;
    int mcu_rows = 0;
    int mcu_height = 0; // picture rows per MCU row
    bool operator==(const jpeg_scan_shape&) const = default;
};

struct restart_map {
    static constexpr std::int64_t none = -1;

    std::string header;        // the file's bytes up to the scan's entropy data
    std::size_t height_at = 0; // the frame header's two bytes of the height
    jpeg_scan_shape shape;
    // Per MCU row and one past the last: the offset of the row's entropy data
    // and of the marker in front of them (for the row past the last, the
    // end-of-image marker); none where no restart interval starts the row.
    std::vector<std::int64_t> data_at;
    std::vector<std::int64_t> marker_at;

    // True where decoding can start (or, past the last row, end).
    bool starts(int row) const {
        return row == 0 || marker_at[static_cast<std::size_t>(row)] != none;
    }
};

// The restart map of the file at `path`, read with stdio in chunks (the whole
// file is passed over once, holding only its header). None when the shape has
// no restarts, the header is unusual (another frame type, more than one scan,
// stray bytes) or the markers are not exactly where the restart interval puts
// them: missing, out of order or numbered wrongly. Such a file is decoded
// from its start.
std::optional<restart_map> find_restarts(const std::string& path, const jpeg_scan_shape& shape);

} // namespace korvana
