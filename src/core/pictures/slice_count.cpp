#include "pictures/slice_count.h"

#include <algorithm>

namespace korvana {

namespace {

// Each slice brings at least a tenth of the wall time (measured with
// picture_bench, a fresh process per pick, into 300 x 300). With restart
// markers the slices share no work, but threads side by side run slower than
// one alone: 24 MP took 0.51 of djpeg's CPU time in one slice, 0.54-0.56 in
// two and 0.58-0.60 in three (wall time 0.51, 0.38-0.41, 0.27-0.33), so a
// slice per 10 MP, at most three. Without markers the lower slice passes
// over every row above it, so a second slice pays only where most MCU rows
// hold sampled rows anyway and the source is large: 24 MP with 4 of 5 MCU
// rows sampled gained 13% at 1.26 times the CPU, 12 MP 8%; with 3 of 5 (the
// rows chosen for few MCU rows) one slice passes over the others faster, and
// a second lost time. A third never gained.
constexpr long long pixels_per_restart_slice = 10'000'000;
constexpr long long pixels_for_two_plain_slices = 16'000'000;
constexpr int max_restart_slices = 3;
// The smooth reduction decodes every MCU row, so a fourth slice still gained
// (24 MP with markers: 0.43 of djpeg's wall time with 3, 0.34 with 4, 0.31
// with 5 at three quarters of the machine's cores busy).
constexpr long long pixels_per_smooth_slice = 2'000'000;
constexpr int max_smooth_restart_slices = 4;

// True when at least three quarters of the MCU rows hold a sampled row.
bool densely_sampled(const jpeg_info& info, const sampling_plan& plan) {
    long long used = 0;
    int last = -1;
    for (const sampled_line& line : plan.lines)
        if (line.source_row / info.mcu_height != last) {
            last = line.source_row / info.mcu_height;
            ++used;
        }
    const long long all = (info.height + info.mcu_height - 1) / info.mcu_height;
    return used * 4 >= all * 3;
}

} // namespace

int slice_count(const jpeg_info& info, const sampling_plan& plan, bool restarts, int threads) {
    if (info.multiple_scans)
        return 1;
    const long long pixels = static_cast<long long>(info.width) * info.height;
    const int wanted = restarts ? static_cast<int>(std::clamp<long long>(
                                      pixels / pixels_per_restart_slice, 1, max_restart_slices))
                       : pixels >= pixels_for_two_plain_slices && densely_sampled(info, plan) ? 2
                                                                                              : 1;
    return std::clamp(wanted, 1, std::max(1, threads));
}

int smooth_slice_count(const jpeg_info& info, bool restarts, int threads) {
    if (info.multiple_scans || !restarts)
        return 1;
    const long long pixels = static_cast<long long>(info.width) * info.height;
    return std::clamp(static_cast<int>(std::clamp<long long>(pixels / pixels_per_smooth_slice, 1,
                                                             max_smooth_restart_slices)),
                      1, std::max(1, threads));
}

} // namespace korvana
