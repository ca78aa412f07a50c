/*
 * Draws sampled lines by decoding only the stretches of MCU rows around them that begin and end at
 * restart points. The plan's lines are split into ranges, one per slice, and each slice reads its
 * runs through its own reader as one joined picture. The slices share the canvas, and the lines of
 * a range must come in ascending source rows.
 */
#include "pictures/restart_pick.h"

#include "pictures/jpeg_part_source.h"

#include <algorithm>
#include <future>

namespace korvana {

namespace {

// The runs of one slice decoded as one picture, the lines of each drawn
// from the rows it holds there.
bool decode_slice(const std::string& path, const jpeg_info& info, const restart_map& map,
                  const sampling_plan& plan, line_range range, picture& canvas) {
    const std::vector<mcu_run> runs = runs_for(map, info, plan, range);
    jpeg_reader reader;
    open_checked_part(reader, path, info, file_part(map, info.height, runs));
    reader.start_for_sampling();
    const int mcu_height = map.shape.mcu_height;
    int stacked = 0; // rows of the runs before
    std::size_t next = range.begin;
    for (const mcu_run& run : runs) {
        const int end_row = run.end * mcu_height;
        std::size_t end = next;
        while (end < range.end && plan.lines[end].source_row < end_row)
            ++end;
        // The fifth argument turns file rows into rows of the joined picture. With MCU rows 16
        // high and runs 2 to 4 and 10 to 12, the second run gets 160 - 32 = 128, so source row 165
        // is row 37.
        draw_lines(reader, info, plan, {next, end}, run.first * mcu_height - stacked, canvas);
        stacked += std::min(info.height, end_row) - run.first * mcu_height;
        next = end;
    }
    // Reads past the last drawn row, so that damage further on in the runs is counted too.
    reader.read_to_end();
    return reader.damaged();
}

} // namespace

std::vector<mcu_run> runs_for(const restart_map& map, const jpeg_info& info,
                              const sampling_plan& plan, line_range range) {
    std::vector<mcu_run> runs;
    for (std::size_t i = range.begin; i < range.end; ++i) {
        mcu_run run = mcu_rows_of(info, plan.lines[i].source_row);
        // Both searches stop only at a start, so the map must count the first MCU row and the
        // picture's end as starts.
        while (!map.starts(run.first))
            --run.first;
        while (!map.starts(run.end))
            ++run.end;
        // Runs that merely touch are joined as well: 0 to 4 and 4 to 8 become 0 to 8.
        if (!runs.empty() && run.first <= runs.back().end)
            runs.back().end = std::max(runs.back().end, run.end);
        else
            runs.push_back(run);
    }
    return runs;
}

bool pick_from_restarts(const std::string& path, const jpeg_info& info, const restart_map& map,
                        const sampling_plan& plan, int slices, picture& canvas) {
    const std::vector<line_range> parts = split_evenly(plan, std::max(1, slices));
    std::vector<std::future<bool>> others;
    for (std::size_t s = 1; s < parts.size(); ++s)
        others.push_back(std::async(std::launch::async | std::launch::deferred, decode_slice,
                                    std::cref(path), std::cref(info), std::cref(map),
                                    std::cref(plan), parts[s], std::ref(canvas)));
    // The first range is decoded on the calling thread. If it throws, the futures' destructors
    // wait for slices already running, so their references stay valid.
    bool damaged = decode_slice(path, info, map, plan, parts.front(), canvas);
    for (auto& other : others)
        damaged = other.get() || damaged;
    return damaged;
}

} // namespace korvana
