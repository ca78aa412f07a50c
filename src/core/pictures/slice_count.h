#pragma once
// How many slices, each decoded on a thread of its own, a pick takes.

#include "pictures/jpeg_reader.h"
#include "pictures/sampling_plan.h"

namespace korvana {

// Slices for `plan` of a source with or without usable restart markers, at
// most `threads`.
int slice_count(const jpeg_info& info, const sampling_plan& plan, bool restarts, int threads);

// Slices for the smooth reduction, which decodes every row: side by side
// only with restart markers.
int smooth_slice_count(const jpeg_info& info, bool restarts, int threads);

} // namespace korvana
