#pragma once
// The exact area average of a picture reduced to a smaller size: each target
// pixel is the mean of the source pixels under its footprint, those at its
// edges weighted by the part that lies inside. Integers throughout, so every
// platform gives the same bytes.

#include "pictures/picture.h"

#include <cstdint>
#include <map>
#include <vector>

namespace korvana {

// One direction of the reduction from `source` pixels to `target` (1 <=
// target <= source). In units of 1 / (source * target) of the whole length,
// source pixel j spans [j * target, (j + 1) * target) and target pixel i
// [i * source, (i + 1) * source), so a source pixel lies in at most two target
// pixels: `first[j]` with weight `weight[j]` and the one after with the rest
// of `target`. Every target pixel's weights add up to `source`.
struct area_axis {
    int source = 0;
    int target = 0;
    std::vector<int> first;
    std::vector<std::uint32_t> weight;

    area_axis(int source_count, int target_count);
    // The source pixels target pixel i takes from, [begin, end).
    int begin_of(int i) const;
    int end_of(int i) const;
};

// The sums of target rows taken from the source rows of a band, [band_begin,
// band_end). Rows whose footprint lies within the band are written to `out`
// as soon as they are whole; the others are kept as partial sums, to be
// joined with those of the neighbouring bands (add_partial_rows).
class area_rows {
public:
    // `channels` samples per pixel, 1 (grey, written as three equal ones) or
    // 3; `out` has the target size of the two axes.
    area_rows(const area_axis& x, const area_axis& y, int channels, int band_begin, int band_end,
              picture& out);

    // Adds source row `row` (rows in order, within the band).
    void add(int row, const std::uint8_t* samples);
    // Writes the rows that are whole after the band's last row; the partial
    // sums of the others stay.
    void finish();

    using partial_rows = std::map<int, std::vector<std::uint64_t>>;
    const partial_rows& partial() const { return open_; }
    // Adds another band's partial sums to this one's.
    void join(const partial_rows& other);

private:
    void close_rows_before(int row);
    void close(partial_rows::iterator at);

    const area_axis& x_;
    const area_axis& y_;
    int channels_;
    int band_begin_;
    int band_end_;
    picture& out_;
    std::vector<std::uint32_t> row_sums_;
    partial_rows open_;
};

// Adds the partial sums of the bands and writes the rows they complete.
void add_partial_rows(const std::vector<area_rows::partial_rows>& parts, const area_axis& x,
                      const area_axis& y, int channels, picture& out);

} // namespace korvana
