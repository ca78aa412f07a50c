#include "pictures/picture_pick.h"

#include "pictures/jpeg_reader.h"
#include "pictures/jpeg_restarts.h"
#include "pictures/picture_fit.h"
#include "pictures/picture_orientation.h"
#include "pictures/restart_pick.h"
#include "pictures/sampling_plan.h"
#include "pictures/slice_count.h"
#include "pictures/smooth_pick.h"
#include "store/error.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <thread>
#include <vector>

namespace korvana {

namespace {

// Splits the lines into `count` slices at source rows. Without restart
// markers a slice first passes over every row above it, which costs a part of
// decoding them (entropy decoding only), so the slices shrink towards the
// bottom: with passing over a row taken to cost 1 - q of decoding it, slice k
// starts at row height * (1 - q^k) / (1 - q^count) and all slices take about
// equally long. q is measured with the slices running side by side in a fresh
// process (alone, passing costs about 2/3; side by side, decoding slows more).
std::vector<line_range> split_from_top(const sampling_plan& plan, int count, int source_height) {
    constexpr double q = 0.7;
    const double whole = 1 - std::pow(q, count);
    std::vector<line_range> slices;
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

// Whether a slice decoded from the top decodes most of the MCU rows it meets.
// Raw planes (start_for_sampling) save a tenth of decoding an MCU row, but
// passing over one costs a little more than skipping rows does (measured:
// with a fifth passed over, raw planes are 8 % faster; with two fifths, 5 %
// slower).
bool decodes_most(const jpeg_info& info, const sampling_plan& plan, line_range part,
                  bool to_the_end) {
    int decoded = 0, end = 0; // the MCU rows decoded, and where the last ends
    for (std::size_t i = part.begin; i < part.end; ++i) {
        const mcu_run run = mcu_rows_of(info, plan.lines[i].source_row);
        decoded += std::max(0, run.end - std::max(run.first, end));
        end = std::max(end, run.end);
    }
    const int met = to_the_end ? (info.height + info.mcu_height - 1) / info.mcu_height : end;
    return 4 * (met - decoded) <= met;
}

// Draws the lines of one slice; the slice that ends the picture also reads
// the data after them. True when the data the reader met were damaged.
bool decode_slice(jpeg_reader& reader, const jpeg_info& info, const sampling_plan& plan,
                  line_range part, picture& canvas) {
    reader.start_for_sampling(decodes_most(info, plan, part, part.end == plan.lines.size()));
    draw_lines(reader, info, plan, part, 0, canvas);
    if (part.end == plan.lines.size())
        reader.read_to_end();
    return reader.damaged();
}

bool decode_other_slice(const std::string& path, const jpeg_info& info, const sampling_plan& plan,
                        line_range part, picture& canvas) {
    jpeg_reader reader;
    reader.open_file(path);
    if (!(reader.read_header() == info))
        throw changed_while_read_error(path);
    return decode_slice(reader, info, plan, part, canvas);
}

// Every slice decodes from the top of the file.
bool pick_from_top(jpeg_reader& reader, const std::string& path, const jpeg_info& info,
                   const sampling_plan& plan, int slices, picture& canvas) {
    const std::vector<line_range> parts =
        split_from_top(plan, info.multiple_scans ? 1 : slices, info.height);
    std::vector<std::future<bool>> others;
    for (std::size_t s = 1; s < parts.size(); ++s)
        others.push_back(std::async(std::launch::async | std::launch::deferred, decode_other_slice,
                                    std::cref(path), std::cref(info), std::cref(plan), parts[s],
                                    std::ref(canvas)));
    bool damaged = decode_slice(reader, info, plan, parts.front(), canvas);
    for (auto& other : others)
        damaged = other.get() || damaged;
    return damaged;
}

// A picture that shows none of the file's rows still has its file read to the
// end, every scan and marker, so that the pick refuses what the stored
// picture's load refuses (and damage, as every pick does).
void read_through(jpeg_reader& reader, const std::string& path) {
    reader.start();
    reader.read_to_end();
    if (reader.damaged())
        throw damaged_picture_error(path);
}

// The smooth reduction into the fitted rectangle.
picture pick_smooth(jpeg_reader& reader, const std::string& path, const jpeg_info& info,
                    const fit_rectangle& rect, int target_width, int target_height, int slices) {
    picture canvas = white_picture(target_width, target_height);
    const std::optional<restart_map> restarts = find_restarts(path, reader.scan_shape());
    if (slices == 0)
        slices =
            smooth_slice_count(info, restarts.has_value(),
                               static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
    if (pick_smoothly(reader, path, info, restarts, slices, rect, canvas))
        throw damaged_picture_error(path);
    return canvas;
}

// slices 0: as many as the source warrants.
picture pick(const std::string& path, int target_width, int target_height, int slices,
             reduction how) {
    if (!picture_size_ok(target_width, target_height))
        throw error(
            error_kind::other,
            "Die Bildgröße muss mindestens 50 mal 50 und höchstens 10000 mal 10000 betragen.");
    jpeg_reader reader;
    reader.open_file(path);
    const jpeg_info info = reader.read_header();
    if (how == reduction::smooth) {
        const bool turned = is_turned(info.orientation);
        const fit_rectangle rect =
            fit_rect(turned ? info.height : info.width, turned ? info.width : info.height,
                     target_width, target_height);
        if (is_reduced(info, rect))
            return pick_smooth(reader, path, info, rect, target_width, target_height, slices);
    }
    // Rows that need few MCU rows: only those are decoded with restart
    // markers, and rows between them are passed over faster without.
    const sampling_plan plan =
        make_plan(info, target_width, target_height, row_choice::fewest_mcu_rows);
    picture canvas = white_picture(target_width, target_height);
    if (plan.lines.empty() || plan.along.empty()) {
        read_through(reader, path);
        return canvas;
    }

    const std::optional<restart_map> restarts = find_restarts(path, reader.scan_shape());
    if (slices == 0)
        slices = slice_count(info, plan, restarts.has_value(),
                             static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
    const bool damaged = restarts ? pick_from_restarts(path, info, *restarts, plan, slices, canvas)
                                  : pick_from_top(reader, path, info, plan, slices, canvas);
    if (damaged)
        throw damaged_picture_error(path);
    return canvas;
}

} // namespace

picture pick_picture(const std::string& path, int target_width, int target_height, reduction how) {
    return pick(path, target_width, target_height, 0, how);
}

picture pick_picture_in_slices(const std::string& path, int target_width, int target_height,
                               int slices, reduction how) {
    return pick(path, target_width, target_height, std::max(1, slices), how);
}

} // namespace korvana
