/*
 * Reduces a picture with integer weights, first across and then down. For each source row, add
 * spreads the samples over row_sums_ and adds the result, times the row's vertical weight, to one
 * or two open target rows; close divides a finished row and writes it. Source rows must come in
 * order, because reaching a later target row closes the earlier ones. Rows that cross a band's
 * border stay open, and add_partial_rows sums them over the bands.
 */
#include "pictures/area_average.h"

#include <algorithm>

namespace korvana {

area_axis::area_axis(int source_count, int target_count)
    : source(source_count), target(target_count), first(static_cast<std::size_t>(source_count)),
      weight(static_cast<std::size_t>(source_count)) {
    const long long n = target;
    const long long s = source;
    for (int j = 0; j < source; ++j) {
        // With 5 source and 3 target pixels, source pixel 1 spans [3, 6): first is 3 / 5 = 0, and
        // the border at 5 limits the weight to 5 - 3 = 2, which leaves 1 for target pixel 1.
        const long long start = j * n;
        const long long i = start / s;
        first[static_cast<std::size_t>(j)] = static_cast<int>(i);
        weight[static_cast<std::size_t>(j)] =
            static_cast<std::uint32_t>(std::min(start + n, (i + 1) * s) - start);
    }
}

int area_axis::begin_of(int i) const {
    return static_cast<int>(static_cast<long long>(i) * source / target);
}

// Rounds up where begin_of rounds down, so pixels partly inside count. From 5 to 3, target pixel 1
// spans [5, 10) and takes source pixels 1 to 3: begin 5 / 3 = 1, end 12 / 3 = 4.
int area_axis::end_of(int i) const {
    const long long n = target;
    return static_cast<int>(((i + 1) * static_cast<long long>(source) + n - 1) / n);
}

// row_sums_ has one pixel more than the target, because the last source pixel also adds its rest,
// which is 0, one place further on. The axes and the picture are held by reference and must
// outlive this object.
area_rows::area_rows(const area_axis& x, const area_axis& y, int channels, int band_begin,
                     int band_end, picture& out)
    : x_(x), y_(y), channels_(channels), band_begin_(band_begin), band_end_(band_end), out_(out),
      row_sums_(static_cast<std::size_t>(x.target + 1) * static_cast<std::size_t>(channels)) {}

void area_rows::add(int row, const std::uint8_t* samples) {
    const std::size_t c = static_cast<std::size_t>(channels_);
    const auto n = static_cast<std::uint32_t>(x_.target);
    std::fill(row_sums_.begin(), row_sums_.end(), 0u);
    for (int j = 0; j < x_.source; ++j) {
        const auto at = static_cast<std::size_t>(j);
        std::uint32_t* to = row_sums_.data() + static_cast<std::size_t>(x_.first[at]) * c;
        const std::uint32_t w = x_.weight[at];
        const std::uint8_t* from = samples + at * c;
        for (std::size_t k = 0; k < c; ++k) {
            to[k] += from[k] * w;
            to[k + c] += from[k] * (n - w);
        }
    }

    const int target_row = y_.first[static_cast<std::size_t>(row)];
    close_rows_before(target_row);
    const std::uint32_t w = y_.weight[static_cast<std::size_t>(row)];
    const std::size_t width = static_cast<std::size_t>(x_.target) * c;
    const auto add_to = [&](int r, std::uint32_t factor) {
        std::vector<std::uint64_t>& sums = open_[r];
        sums.resize(width, 0);
        for (std::size_t i = 0; i < width; ++i)
            sums[i] += static_cast<std::uint64_t>(row_sums_[i]) * factor;
    };
    add_to(target_row, w);
    const auto rest = static_cast<std::uint32_t>(y_.target) - w;
    // A rest of 0 would open a row this source row does not reach, after the last source row even
    // one past the picture.
    if (rest > 0)
        add_to(target_row + 1, rest);
}

void area_rows::close_rows_before(int row) {
    // A row before the current one has its whole lower part, so only its beginning needs checking:
    // if that lies before the band, the sum is partial and stays. The iterator moves on before
    // close erases the entry.
    for (auto at = open_.begin(); at != open_.end() && at->first < row;) {
        if (y_.begin_of(at->first) >= band_begin_)
            close(at++);
        else
            ++at;
    }
}

void area_rows::finish() {
    for (auto at = open_.begin(); at != open_.end();) {
        if (y_.begin_of(at->first) >= band_begin_ && y_.end_of(at->first) <= band_end_)
            close(at++);
        else
            ++at;
    }
}

void area_rows::close(partial_rows::iterator at) {
    // The weights of a target pixel add up to this product, and adding half of it rounds to
    // nearest, halves up: 10, 10, 11 and 11 reduced to one pixel give (42 + 2) / 4 = 11.
    const std::uint64_t total =
        static_cast<std::uint64_t>(x_.source) * static_cast<std::uint64_t>(y_.source);
    std::uint8_t* to = out_.row(at->first);
    const std::vector<std::uint64_t>& sums = at->second;
    for (int i = 0; i < x_.target; ++i) {
        std::uint8_t* px = to + static_cast<std::size_t>(i) * 3;
        if (channels_ == 1) {
            px[0] = px[1] = px[2] =
                static_cast<std::uint8_t>((sums[static_cast<std::size_t>(i)] + total / 2) / total);
        } else {
            for (std::size_t k = 0; k < 3; ++k)
                px[k] = static_cast<std::uint8_t>(
                    (sums[static_cast<std::size_t>(i) * 3 + k] + total / 2) / total);
        }
    }
    open_.erase(at);
}

void area_rows::join(const partial_rows& other) {
    for (const auto& [row, values] : other) {
        std::vector<std::uint64_t>& to = open_[row];
        to.resize(values.size(), 0);
        for (std::size_t i = 0; i < values.size(); ++i)
            to[i] += values[i];
    }
}

void add_partial_rows(const std::vector<area_rows::partial_rows>& parts, const area_axis& x,
                      const area_axis& y, int channels, picture& out) {
    // With the full height as its band, finish writes each row still open, so the parts of all
    // bands must be joined before it.
    area_rows joined(x, y, channels, 0, y.source, out);
    for (const area_rows::partial_rows& part : parts)
        joined.join(part);
    joined.finish();
}

} // namespace korvana
