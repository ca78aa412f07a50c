/*
 * Reduces a decoded picture by area averaging in its stored orientation, then copies the result
 * upright onto the canvas. pick_smoothly chooses the decoder's scale and sets up one reduction,
 * which is filled either in a single pass from the top or by bands on several threads. The bands
 * share the reduced picture, and each hands back its partial rows separately. These are added only
 * after every band has finished, so no band has to wait for another.
 */
#include "pictures/smooth_pick.h"

#include "pictures/area_average.h"
#include "pictures/jpeg_part_source.h"
#include "pictures/picture_orientation.h"
#include "pictures/sampling_plan.h"

#include <algorithm>
#include <future>
#include <vector>

namespace korvana {

namespace {

// What every band shares: the scale, the two axes and the reduced picture
// as stored.
struct reduction {
    // The denominator the decoder divides by. The source sides of both axes are already in these
    // scaled pixels, not in those of the file.
    int scale;
    area_axis x;
    area_axis y;
    // 1 for grey, otherwise 3: add_rows turns CMYK into RGB before summing.
    int channels;
    picture reduced;
};

// Adds the rows of a started reader, from scaled row `first_row` of the
// picture, to the band's sums until row `end_row`; the reader's first row is
// scaled row `reader_row` of the picture.
void add_rows(jpeg_reader& reader, const jpeg_info& info, int reader_row, area_rows& sums,
              int first_row, int end_row) {
    // Both row numbers are of the whole picture, while next_row counts from the reader's start,
    // hence the difference.
    reader.skip_rows(first_row - reader_row - reader.next_row());
    // Stays empty unless the samples are CMYK; the loop below uses that as its test for
    // converting.
    std::vector<std::uint8_t> rgb;
    if (info.colors == jpeg_colors::cmyk || info.colors == jpeg_colors::inverted_cmyk)
        rgb.resize(static_cast<std::size_t>(reader.output_width()) * 3);
    for (int row = first_row; row < end_row; ++row) {
        const std::uint8_t* samples = reader.read_row();
        if (!rgb.empty()) {
            for (int x = 0; x < reader.output_width(); ++x)
                rgb_of(samples + static_cast<std::size_t>(x) * 4, info.colors,
                       rgb.data() + static_cast<std::size_t>(x) * 3);
            samples = rgb.data();
        }
        sums.add(row, samples);
    }
}

// The band of MCU rows [band.first, band.end) decoded from its restart
// markers; its partial rows are returned through `partial`.
bool decode_band(const std::string& path, const jpeg_info& info, const restart_map& map,
                 mcu_run band, reduction& r, area_rows::partial_rows& partial) {
    // Upsampling reads one chroma row across the band's edge, so the neighbouring MCU rows are
    // decoded as well, though their rows are not summed.
    const int context = info.upsampled_vertically ? 1 : 0;
    mcu_run run{std::max(0, band.first - context),
                std::min(map.shape.mcu_rows, band.end + context)};
    // Decoding can begin only at a restart marker. With a marker every 8 MCU rows, the band 8 to
    // 16 grows to 7 to 17 for its context and then to the run 0 to 24.
    while (!map.starts(run.first))
        --run.first;
    while (!map.starts(run.end))
        ++run.end;
    jpeg_reader reader;
    open_checked_part(reader, path, info, file_part(map, info.height, {run}));
    reader.start(r.scale, jpeg_idct::integer);
    const int h = map.shape.mcu_height / r.scale;
    const int first = band.first * h;
    // The last MCU row may reach below the picture, so the end is cut to the scaled height.
    const int end = std::min(r.y.source, band.end * h);
    area_rows sums(r.x, r.y, r.channels, first, end, r.reduced);
    add_rows(reader, info, run.first * h, sums, first, end);
    sums.finish();
    partial = sums.partial();
    // Done before damaged is asked, so that the answer also covers the rows after the band.
    reader.read_to_end();
    return reader.damaged();
}

// The MCU rows split into `count` bands of about as many rows, each starting
// a restart interval.
std::vector<mcu_run> bands_of(const restart_map& map, int count) {
    const int rows = map.shape.mcu_rows;
    std::vector<mcu_run> bands;
    int begin = 0;
    for (int s = 1; s <= count && begin < rows; ++s) {
        // 100 MCU rows in 3 bands aim at 33, 66 and 100; with a marker every 8 rows they end at
        // 40, 72 and 100. The begin + 1 keeps a band from being empty after a long one before it,
        // and long intervals can leave fewer bands than asked for.
        int end = std::max(begin + 1, static_cast<int>(static_cast<long long>(rows) * s / count));
        while (end < rows && !map.starts(end))
            ++end;
        if (s == count)
            end = rows;
        bands.push_back({begin, end});
        begin = end;
    }
    return bands;
}

bool decode_in_bands(const std::string& path, const jpeg_info& info, const restart_map& map,
                     int slices, reduction& r) {
    const std::vector<mcu_run> bands = bands_of(map, std::max(1, slices));
    std::vector<area_rows::partial_rows> partial(bands.size());
    // Declared after `partial`: if the first band throws, these futures are destroyed first and
    // wait for their threads while the vectors they use still exist.
    std::vector<std::future<bool>> others;
    for (std::size_t s = 1; s < bands.size(); ++s)
        others.push_back(std::async(std::launch::async | std::launch::deferred, decode_band,
                                    std::cref(path), std::cref(info), std::cref(map), bands[s],
                                    std::ref(r), std::ref(partial[s])));
    // The first band runs on the calling thread, so `slices` bands need one thread fewer.
    bool damaged = decode_band(path, info, map, bands.front(), r, partial.front());
    for (auto& other : others)
        damaged = other.get() || damaged;
    add_partial_rows(partial, r.x, r.y, r.channels, r.reduced);
    return damaged;
}

bool decode_from_top(jpeg_reader& reader, const jpeg_info& info, reduction& r) {
    reader.start(r.scale, jpeg_idct::integer);
    area_rows sums(r.x, r.y, r.channels, 0, r.y.source, r.reduced);
    add_rows(reader, info, 0, sums, 0, r.y.source);
    sums.finish();
    reader.read_to_end();
    return reader.damaged();
}

// Rounds up, as the library does for its scaled output: 1001 at 1/8 gives 126.
int scaled(int size, int scale) {
    return (size + scale - 1) / scale;
}

} // namespace

stored_size stored_size_of(const fit_rectangle& rect, int orientation) {
    return is_turned(orientation) ? stored_size{rect.height(), rect.width()}
                                  : stored_size{rect.width(), rect.height()};
}

bool is_reduced(const jpeg_info& info, const fit_rectangle& rect) {
    const stored_size s = stored_size_of(rect, info.orientation);
    return s.width > 0 && s.height > 0 && s.width <= info.width && s.height <= info.height &&
           (s.width < info.width || s.height < info.height);
}

// 4000 x 3000 reduced to 400 x 300 needs 800 x 600. 1/8 gives only 500 x 375, 1/4 gives 1000 x
// 750, so the scale is 4.
int smooth_scale(int width, int height, stored_size reduced) {
    for (const int scale : {8, 4, 2})
        if (scaled(width, scale) >= 2 * reduced.width &&
            scaled(height, scale) >= 2 * reduced.height)
            return scale;
    return 1;
}

bool pick_smoothly(jpeg_reader& reader, const std::string& path, const jpeg_info& info,
                   const std::optional<restart_map>& restarts, int slices,
                   const fit_rectangle& rect, picture& canvas) {
    const stored_size size = stored_size_of(rect, info.orientation);
    const int scale = smooth_scale(info.width, info.height, size);
    reduction r{scale, area_axis(scaled(info.width, scale), size.width),
                area_axis(scaled(info.height, scale), size.height),
                info.colors == jpeg_colors::grey ? 1 : 3, white_picture(size.width, size.height)};
    // `reader` is used only without restart markers; each band opens a reader of its own.
    const bool damaged = restarts ? decode_in_bands(path, info, *restarts, slices, r)
                                  : decode_from_top(reader, info, r);
    for (int y = 0; y < rect.height(); ++y) {
        std::uint8_t* to = canvas.row(rect.top + y) + static_cast<std::size_t>(rect.left) * 3;
        for (int x = 0; x < rect.width(); ++x, to += 3) {
            // Takes the size of the reduced picture, not of the file, since the point is looked up
            // in r.reduced.
            const stored_point p = stored_position(info.orientation, x, y, size.width, size.height);
            std::copy_n(r.reduced.at(p.x, p.y), 3, to);
        }
    }
    return damaged;
}

} // namespace korvana
