/*
 * Works out which stored row and column each pixel of the fitted picture comes from, and copies
 * decoded pixels there. make_plan maps lines from shown to stored coordinates and leaves them
 * sorted by stored row. split_evenly cuts that order into ranges, and draw_lines reads a range in
 * one forward pass, so the sort order must survive any change to a plan. With fewest_mcu_rows a
 * line's row may first move within its span, so that neighbouring lines share MCU rows.
 */
#include "pictures/sampling_plan.h"

#include "pictures/picture_orientation.h"
#include "pictures/raw_rows.h"

#include <algorithm>
#include <cstdlib>

namespace korvana {

namespace {

void draw_line(picture& canvas, const sampling_plan& plan, const sampled_line& line,
               const std::uint8_t* row, int samples, jpeg_colors colors) {
    const line_target target = target_of(canvas, plan, line);
    std::uint8_t* to = target.first;
    for (const int x : plan.along) {
        rgb_of(row + static_cast<std::size_t>(x) * static_cast<std::size_t>(samples), colors, to);
        to += target.step;
    }
}

// Stored rows [first, last] that a line may take.
struct row_span {
    int first;
    int last;
};

// The shown rows whose middles lie within the middle half of shown line k of
// n over `count` rows: 4n(r + 1/2) between (4k + 1)count and (4k + 3)count.
// Widened to the nearest row, so that a line that spans less than two rows
// keeps it.
row_span middle_half(int k, int n, int count) {
    // For k = 0, n = 10 and count = 100, low is 80, high 280 and four_n 40, which gives rows 2 to
    // 7.
    const long long four_n = 4LL * n;
    const long long low = (4LL * k + 1) * count - 2LL * n;
    const long long high = (4LL * k + 3) * count - 2LL * n;
    // The lower bound rounds up and the upper one down, so only rows wholly inside count. Negative
    // values are handled apart, as integer division rounds towards zero.
    const long long first = low <= 0 ? 0 : (low + four_n - 1) / four_n;
    const long long last = high < 0 ? -1 : high / four_n;
    const long long nearest = nearest_source(k, n, count);
    return {static_cast<int>(std::min(first, nearest)),
            static_cast<int>(std::min<long long>(std::max(last, nearest), count - 1))};
}

bool needs_own_mcu_row_only(const jpeg_info& info, int row) {
    const mcu_run run = mcu_rows_of(info, row);
    return run.end - run.first == 1;
}

// The first row of `span` in MCU row `mcu_row` that needs no other MCU row;
// -1 when there is none. The first, as the library reads and upsamples the
// rows of an MCU row above the one wanted.
int best_row_in(const jpeg_info& info, row_span span, int mcu_row) {
    // Where span and MCU row do not meet, first is above last, the loop does not run and the
    // result is -1.
    const int first = std::max(span.first, mcu_row * info.mcu_height);
    const int last = std::min(span.last, (mcu_row + 1) * info.mcu_height - 1);
    for (int row = first; row <= last; ++row)
        if (needs_own_mcu_row_only(info, row))
            return row;
    return -1;
}

// Chooses each line's row within its span, the lines in the order of their
// stored rows.
void choose_fewest_mcu_rows(sampling_plan& plan, const jpeg_info& info,
                            const std::vector<row_span>& spans) {
    int current = -1; // the MCU row of the line before
    for (std::size_t i = 0; i < plan.lines.size(); ++i) {
        const row_span span = spans[i];
        const int nearest = plan.lines[i].source_row;
        // With MCU rows of 16, vertical upsampling, a span of 14 to 20 and current 0, row 14 is
        // taken: it needs rows 13 to 15 only. With no line before, the search starts in MCU row 1,
        // where 16 still reads row 15, so 17 is taken.
        int row = current < 0 ? -1 : best_row_in(info, span, current);
        for (int m = span.last / info.mcu_height;
             row < 0 && m >= span.first / info.mcu_height && m > current; --m)
            row = best_row_in(info, span, m);
        // Every row of the span needs a second MCU row, so nothing is gained by moving away from
        // the nearest.
        if (row < 0)
            row = nearest;
        plan.lines[i].source_row = row;
        current = row / info.mcu_height;
    }
}

} // namespace

mcu_run mcu_rows_of(const jpeg_info& info, int row) {
    const int h = info.mcu_height;
    if (!info.upsampled_vertically)
        return {row / h, row / h + 1};
    // With MCU rows of 16, row 15 reads row 16 too and gives {0, 2}, while row 14 gives {0, 1}.
    // The clamps keep the first and last row of the picture from asking for rows beyond it.
    return {std::max(0, row - 1) / h, std::min(info.height - 1, row + 1) / h + 1};
}

sampling_plan make_plan(const jpeg_info& info, int target_width, int target_height,
                        row_choice choice) {
    const int o = info.orientation;
    const bool turned = is_turned(o);
    const int shown_width = turned ? info.height : info.width;
    const int shown_height = turned ? info.width : info.height;

    sampling_plan plan;
    plan.rect = fit_rect(shown_width, shown_height, target_width, target_height);
    plan.lines_are_columns = turned;
    const int w = plan.rect.width();
    const int h = plan.rect.height();
    auto stored = [&](int x, int y) { return stored_position(o, x, y, info.width, info.height); };

    const int line_count = turned ? w : h;
    const int along_count = turned ? h : w;
    // This is info.height either way: a turned picture shows its stored rows as columns.
    const int shown_rows = turned ? shown_width : shown_height;
    auto stored_row = [&](int shown) { return turned ? stored(shown, 0).y : stored(0, shown).y; };
    plan.lines.reserve(static_cast<std::size_t>(line_count));
    std::vector<row_span> spans;
    for (int k = 0; k < line_count; ++k) {
        plan.lines.push_back({stored_row(nearest_source(k, line_count, shown_rows)), k});
        if (choice == row_choice::fewest_mcu_rows) {
            const row_span shown = middle_half(k, line_count, shown_rows);
            // A mirrored or rotated orientation can swap the ends of the span, so they are put in
            // ascending order again.
            const int a = stored_row(shown.first), b = stored_row(shown.last);
            spans.push_back({std::min(a, b), std::max(a, b)});
        }
    }
    plan.along.reserve(static_cast<std::size_t>(along_count));
    for (int m = 0; m < along_count; ++m)
        plan.along.push_back(turned ? stored(0, nearest_source(m, h, shown_height)).x
                                    : stored(nearest_source(m, w, shown_width), 0).x);
    if (choice == row_choice::fewest_mcu_rows) {
        // choose_fewest_mcu_rows looks only at the current MCU row and those below it, so it needs
        // ascending rows. The spans are reversed with the lines because the two are matched by
        // index.
        if (!plan.lines.empty() && plan.lines.front().source_row > plan.lines.back().source_row) {
            std::reverse(plan.lines.begin(), plan.lines.end());
            std::reverse(spans.begin(), spans.end());
        }
        choose_fewest_mcu_rows(plan, info, spans);
    }
    // draw_lines cannot go back to an earlier row. Lines that share a source row keep their order.
    std::stable_sort(
        plan.lines.begin(), plan.lines.end(),
        [](const sampled_line& a, const sampled_line& b) { return a.source_row < b.source_row; });
    return plan;
}

std::vector<line_range> split_evenly(const sampling_plan& plan, int count) {
    const std::size_t n = plan.lines.size();
    std::vector<line_range> ranges;
    std::size_t begin = 0;
    for (int s = 1; s <= count && begin < n; ++s) {
        // Ten lines in three ranges end at 3, 6 and 10. The max matters when the range before was
        // extended past this one's share: the range is then empty and is skipped, so fewer than
        // `count` may come back.
        std::size_t end = s == count ? n
                                     : std::max(begin, n * static_cast<std::size_t>(s) /
                                                           static_cast<std::size_t>(count));
        // Keeps lines of one source row together, so that no two ranges decode the same row for
        // their lines.
        while (end > begin && end < n &&
               plan.lines[end].source_row == plan.lines[end - 1].source_row)
            ++end;
        if (end > begin)
            ranges.push_back({begin, end});
        begin = end;
    }
    return ranges;
}

line_target target_of(picture& canvas, const sampling_plan& plan, const sampled_line& line) {
    const fit_rectangle& r = plan.rect;
    // A column starts in the top row of the rectangle and moves down by a whole canvas row per
    // pixel; a row moves by the 3 bytes of a pixel.
    if (plan.lines_are_columns)
        return {canvas.row(r.top) + static_cast<std::size_t>(r.left + line.line) * 3,
                canvas.row_bytes()};
    return {canvas.row(r.top + line.line) + static_cast<std::size_t>(r.left) * 3, 3};
}

void draw_lines(jpeg_reader& reader, const jpeg_info& info, const sampling_plan& plan,
                line_range range, int first_row, picture& canvas) {
    if (reader.raw()) {
        draw_raw_lines(reader, plan, range, first_row, canvas);
        return;
    }
    const std::uint8_t* row = nullptr;
    int current = -1;
    for (std::size_t i = range.begin; i < range.end; ++i) {
        const sampled_line& line = plan.lines[i];
        // When the picture is enlarged, several lines share a source row. It is read once and
        // drawn again from the same buffer.
        if (line.source_row != current) {
            // next_row counts from the reader's own first row. With first_row 32, next_row 5 and
            // source row 40, 3 rows are skipped.
            reader.skip_rows(line.source_row - first_row - reader.next_row());
            row = reader.read_row();
            current = line.source_row;
        }
        draw_line(canvas, plan, line, row, reader.samples_per_pixel(), info.colors);
    }
}

} // namespace korvana
