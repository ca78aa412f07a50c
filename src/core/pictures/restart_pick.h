#pragma once
// The pick of a file with restart markers: each slice decodes only the runs
// of MCU rows that hold its sampled rows, each run from the restart marker
// nearest above it, all runs of the slice as one picture.

#include "pictures/jpeg_restarts.h"
#include "pictures/sampling_plan.h"

#include <string>
#include <vector>

namespace korvana {

// The runs of MCU rows that the lines of `range` need (mcu_rows_of: at the
// edge of a run the library's upsampling would repeat the run's edge row
// instead of reading the row beside it), widened to the restart intervals
// around them, touching ones joined.
std::vector<mcu_run> runs_for(const restart_map& map, const jpeg_info& info,
                              const sampling_plan& plan, line_range range);

// Draws the plan's lines in `slices` slices side by side (at least 1). True
// when the data decoded were damaged.
bool pick_from_restarts(const std::string& path, const jpeg_info& info, const restart_map& map,
                        const sampling_plan& plan, int slices, picture& canvas);

} // namespace korvana
