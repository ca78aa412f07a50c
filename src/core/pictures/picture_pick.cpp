#include "pictures/picture_pick.h"

#include "pictures/jpeg_reader.h"
#include "pictures/picture_fit.h"
#include "pictures/picture_orientation.h"
#include "store/error.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <thread>
#include <vector>

namespace korvana {

namespace {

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

// Half-open range of plan.lines decoded by one reader.
struct slice {
    std::size_t begin;
    std::size_t end;
};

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

// Splits the lines into `count` slices at source rows. A slice first passes
// over every row above it, which costs a part of decoding them (entropy
// decoding only), so the slices shrink towards the bottom: with passing over
// a row taken to cost 1 - q of decoding it, slice k starts at row
// height * (1 - q^k) / (1 - q^count) and all slices take about equally long.
// q is measured with the slices running side by side in a fresh process
// (alone, passing costs about 2/3; side by side, decoding slows more).
std::vector<slice> split(const sampling_plan& plan, int count, int source_height) {
    constexpr double q = 0.7;
    const double whole = 1 - std::pow(q, count);
    std::vector<slice> slices;
    std::size_t begin = 0;
    for (int s = 1; s <= count; ++s) {
        const double end_row =
            s == count ? source_height : source_height * (1 - std::pow(q, s)) / whole;
        std::size_t end = begin;
        while (end < plan.lines.size() && plan.lines[end].source_row < end_row)
            ++end;
        if (s == count)
            end = plan.lines.size();
        if (end > begin)
            slices.push_back({begin, end});
        begin = end;
    }
    return slices;
}

// Source pixels that warrant one more slice on another thread; with the
// slices shrinking as above, more than four gain next to nothing.
constexpr long long pixels_per_slice = 2'000'000;
constexpr unsigned max_slices = 4;

int automatic_slices(const jpeg_info& info) {
    if (info.multiple_scans)
        return 1;
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    const long long wanted = static_cast<long long>(info.width) * info.height / pixels_per_slice;
    return static_cast<int>(std::clamp<long long>(wanted, 1, std::min(threads, max_slices)));
}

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

// Draws the lines of one slice; the slice that ends the picture also reads
// the data after them. True when the data the reader met were damaged.
bool decode_slice(jpeg_reader& reader, const jpeg_info& info, const sampling_plan& plan, slice part,
                  picture& canvas) {
    reader.start();
    const std::uint8_t* row = nullptr;
    int current = -1;
    for (std::size_t i = part.begin; i < part.end; ++i) {
        const sampled_line& line = plan.lines[i];
        if (line.source_row != current) {
            reader.skip_rows(line.source_row - reader.next_row());
            row = reader.read_row();
            current = line.source_row;
        }
        draw_line(canvas, plan, line, row, reader.samples_per_pixel(), info.colors);
    }
    if (part.end == plan.lines.size())
        reader.read_to_end();
    return reader.damaged();
}

bool decode_other_slice(const std::string& path, const jpeg_info& info, const sampling_plan& plan,
                        slice part, picture& canvas) {
    jpeg_reader reader;
    reader.open_file(path);
    if (!(reader.read_header() == info))
        throw error(error_kind::other, "Die Datei " + path + " wurde während des Lesens geändert.");
    return decode_slice(reader, info, plan, part, canvas);
}

// slices 0: as many as the source's size warrants.
picture pick(const std::string& path, int target_width, int target_height, int slices) {
    if (!picture_size_ok(target_width, target_height))
        throw error(
            error_kind::other,
            "Die Bildgröße muss mindestens 50 mal 50 und höchstens 10000 mal 10000 betragen.");
    jpeg_reader reader;
    reader.open_file(path);
    const jpeg_info info = reader.read_header();
    const sampling_plan plan = make_plan(info, target_width, target_height);
    picture canvas = white_picture(target_width, target_height);
    if (plan.lines.empty() || plan.along.empty())
        return canvas;

    if (slices == 0)
        slices = automatic_slices(info);
    const std::vector<slice> parts =
        split(plan, info.multiple_scans ? 1 : std::max(1, slices), info.height);
    std::vector<std::future<bool>> others;
    for (std::size_t s = 1; s < parts.size(); ++s)
        others.push_back(std::async(std::launch::async | std::launch::deferred, decode_other_slice,
                                    std::cref(path), std::cref(info), std::cref(plan), parts[s],
                                    std::ref(canvas)));
    bool damaged = decode_slice(reader, info, plan, parts.front(), canvas);
    for (auto& other : others)
        damaged = other.get() || damaged;
    if (damaged)
        throw damaged_picture_error(path);
    return canvas;
}

} // namespace

picture pick_picture(const std::string& path, int target_width, int target_height) {
    return pick(path, target_width, target_height, 0);
}

picture pick_picture_in_slices(const std::string& path, int target_width, int target_height,
                               int slices) {
    return pick(path, target_width, target_height, std::max(1, slices));
}

} // namespace korvana
