#pragma once
// Which stored rows and columns nearest-neighbour sampling takes for a
// fitted picture, and the drawing of decoded rows onto the canvas.

#include "pictures/jpeg_reader.h"
#include "pictures/picture.h"
#include "pictures/picture_fit.h"

#include <cstddef>
#include <vector>

namespace korvana {

// A line of the fitted rectangle (a row, or a column for the turned
// orientations) and the stored row its pixels come from.
struct sampled_line {
    int source_row;
    int line;
};

struct sampling_plan {
    fit_rectangle rect;
    bool lines_are_columns = false;
    std::vector<sampled_line> lines; // in the order of their source rows
    std::vector<int> along;          // the stored column of each pixel along a line
};

// Half-open range of plan.lines.
struct line_range {
    std::size_t begin;
    std::size_t end;
};

// A run of MCU rows, [first, end).
struct mcu_run {
    int first;
    int end;
    bool operator==(const mcu_run&) const = default;
};

// The MCU rows that decoding stored row `row` needs: its own, and the one
// above or below where the fancy upsampling of a component with fewer rows
// reads into it (the first and last row of an MCU row).
mcu_run mcu_rows_of(const jpeg_info& info, int row);

// Which stored row a line takes: the one nearest to the line's middle, or a
// row within the middle half of the line's span (so no pixel moves by more
// than a quarter of a target pixel) chosen so that the lines need as few MCU
// rows as the spans allow: one in the MCU row of the line before where the
// span reaches into it, else one in the last MCU row the span reaches, so
// that the next line may share it; rows needing an MCU row beside their own
// only where the span offers no other. Fewer MCU rows are fewer to decode
// with restart markers, and more to pass over undecoded without them.
enum class row_choice { nearest, fewest_mcu_rows };

sampling_plan make_plan(const jpeg_info& info, int target_width, int target_height,
                        row_choice choice = row_choice::nearest);

// The lines split into `count` ranges of about as many lines each, never
// between two lines of the same source row; empty ones left out.
std::vector<line_range> split_evenly(const sampling_plan& plan, int count);

// Where the pixels of a line go on the canvas: the first, and the bytes
// from one to the next.
struct line_target {
    std::uint8_t* first;
    std::size_t step;
};
line_target target_of(picture& canvas, const sampling_plan& plan, const sampled_line& line);

// Decodes the lines of `range` with a started reader whose first row is
// stored row `first_row`, and draws them (from raw planes where the reader
// was started raw, see raw_rows.h).
void draw_lines(jpeg_reader& reader, const jpeg_info& info, const sampling_plan& plan,
                line_range range, int first_row, picture& canvas);

} // namespace korvana
