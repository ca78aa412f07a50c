#pragma once
// The pick of a file with restart markers: each slice decodes only the runs
// of MCU rows that hold its sampled rows, each run from the restart marker
// nearest above it.

#include "pictures/jpeg_restarts.h"
#include "pictures/sampling_plan.h"

#include <string>
#include <vector>

namespace korvana {

// A run of MCU rows decoded on its own, [first, end).
struct mcu_run {
    int first;
    int end;
    bool operator==(const mcu_run&) const = default;
};

// The runs that the lines of `range` need: each sampled row with the rows
// next to it (the library's upsampling of the colour reads them, and at the
// edge of a run it would repeat the run's edge instead), widened to the
// restart intervals around them, touching ones joined.
std::vector<mcu_run> runs_for(const restart_map& map, const sampling_plan& plan, line_range range,
                              int image_height);

// Draws the plan's lines in `slices` slices side by side (at least 1). True
// when the data decoded were damaged.
bool pick_from_restarts(const std::string& path, const jpeg_info& info, const restart_map& map,
                        const sampling_plan& plan, int slices, picture& canvas);

} // namespace korvana
