#include "pictures/restart_pick.h"

#include "pictures/jpeg_part_source.h"
#include "store/error.h"

#include <algorithm>
#include <future>

namespace korvana {

namespace {

error changed_while_read(const std::string& path) {
    return {error_kind::other, "Die Datei " + path + " wurde während des Lesens geändert."};
}

bool decode_run(const std::string& path, const jpeg_info& info, const restart_map& map,
                const sampling_plan& plan, line_range lines, mcu_run run, picture& canvas) {
    jpeg_file_part part = file_part(map, info.height, run.first, run.end);
    const int height = part.height;
    jpeg_reader reader;
    reader.open_file_part(path, std::move(part));
    jpeg_info expected = info;
    expected.height = height;
    if (!(reader.read_header() == expected))
        throw changed_while_read(path);
    reader.start();
    draw_lines(reader, info, plan, lines, run.first * map.shape.mcu_height, canvas);
    reader.read_to_end();
    return reader.damaged();
}

// The runs of one slice one after the other, each with the lines inside it.
bool decode_slice(const std::string& path, const jpeg_info& info, const restart_map& map,
                  const sampling_plan& plan, line_range range, picture& canvas) {
    bool damaged = false;
    std::size_t next = range.begin;
    for (const mcu_run& run : runs_for(map, plan, range, info.height)) {
        const int end_row = run.end * map.shape.mcu_height;
        std::size_t end = next;
        while (end < range.end && plan.lines[end].source_row < end_row)
            ++end;
        damaged = decode_run(path, info, map, plan, {next, end}, run, canvas) || damaged;
        next = end;
    }
    return damaged;
}

} // namespace

std::vector<mcu_run> runs_for(const restart_map& map, const sampling_plan& plan, line_range range,
                              int image_height) {
    const int mcu_height = map.shape.mcu_height;
    std::vector<mcu_run> runs;
    for (std::size_t i = range.begin; i < range.end; ++i) {
        const int row = plan.lines[i].source_row;
        mcu_run run{std::max(0, row - 1) / mcu_height,
                    std::min(image_height - 1, row + 1) / mcu_height + 1};
        while (!map.starts(run.first))
            --run.first;
        while (!map.starts(run.end))
            ++run.end;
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
    bool damaged = decode_slice(path, info, map, plan, parts.front(), canvas);
    for (auto& other : others)
        damaged = other.get() || damaged;
    return damaged;
}

} // namespace korvana
