#include "pictures/sampling_plan.h"

#include "pictures/picture_orientation.h"

#include <algorithm>

namespace korvana {

namespace {

void draw_line(picture& canvas, const sampling_plan& plan, const sampled_line& line,
               const std::uint8_t* row, int samples, jpeg_colors colors) {
    const fit_rectangle& r = plan.rect;
    const std::size_t step = plan.lines_are_columns ? canvas.row_bytes() : 3;
    std::uint8_t* to = plan.lines_are_columns
                           ? canvas.row(r.top) + static_cast<std::size_t>(r.left + line.line) * 3
                           : canvas.row(r.top + line.line) + static_cast<std::size_t>(r.left) * 3;
    for (const int x : plan.along) {
        rgb_of(row + static_cast<std::size_t>(x) * static_cast<std::size_t>(samples), colors, to);
        to += step;
    }
}

} // namespace

sampling_plan make_plan(const jpeg_info& info, int target_width, int target_height) {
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
    plan.lines.reserve(static_cast<std::size_t>(line_count));
    for (int k = 0; k < line_count; ++k) {
        const int row = turned ? stored(nearest_source(k, w, shown_width), 0).y
                               : stored(0, nearest_source(k, h, shown_height)).y;
        plan.lines.push_back({row, k});
    }
    plan.along.reserve(static_cast<std::size_t>(along_count));
    for (int m = 0; m < along_count; ++m)
        plan.along.push_back(turned ? stored(0, nearest_source(m, h, shown_height)).x
                                    : stored(nearest_source(m, w, shown_width), 0).x);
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
        std::size_t end = s == count ? n
                                     : std::max(begin, n * static_cast<std::size_t>(s) /
                                                           static_cast<std::size_t>(count));
        while (end > begin && end < n &&
               plan.lines[end].source_row == plan.lines[end - 1].source_row)
            ++end;
        if (end > begin)
            ranges.push_back({begin, end});
        begin = end;
    }
    return ranges;
}

void draw_lines(jpeg_reader& reader, const jpeg_info& info, const sampling_plan& plan,
                line_range range, int first_row, picture& canvas) {
    const std::uint8_t* row = nullptr;
    int current = -1;
    for (std::size_t i = range.begin; i < range.end; ++i) {
        const sampled_line& line = plan.lines[i];
        if (line.source_row != current) {
            reader.skip_rows(line.source_row - first_row - reader.next_row());
            row = reader.read_row();
            current = line.source_row;
        }
        draw_line(canvas, plan, line, row, reader.samples_per_pixel(), info.colors);
    }
}

} // namespace korvana
