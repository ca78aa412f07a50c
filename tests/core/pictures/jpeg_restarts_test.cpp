/*
 * Checks the search for MCU rows that can be decoded on their own because a restart marker stands
 * before them. A generated JPEG goes to a temporary file, jpeg_reader reads its header and scan
 * shape, and find_restarts gives a map of those rows, or nothing when the file has no usable
 * markers. runs_for then joins the map with a sampling plan into the stretches of MCU rows to
 * decode. A wrong map would start a decoder inside an interval, so the refusals matter as much as
 * the finds.
 */
#include "jpeg_fixture.h"
#include "pictures/jpeg_reader.h"
#include "pictures/jpeg_restarts.h"
#include "pictures/restart_pick.h"
#include "pictures/sampling_plan.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <optional>

namespace korvana::test {
namespace {

struct restart_files : ::testing::Test {
    test::temp_folder folder;

    // The file's restart map, as the pick finds it.
    std::optional<restart_map> map_of(const std::string& bytes, jpeg_info* info = nullptr) {
        // The one path is reused, so a second call in a test replaces the file of the first.
        const std::string path = folder.file("r.jpg");
        test::write_bytes(path, bytes);
        jpeg_reader reader;
        reader.open_file(path);
        const jpeg_info read = reader.read_header();
        if (info != nullptr)
            *info = read;
        return find_restarts(path, reader.scan_shape());
    }
};

// 333 x 611 at 4:2:0: 21 MCUs to a row, 39 MCU rows.
TEST_F(restart_files, the_rows_that_start_an_interval_are_found_behind_their_markers) {
    struct interval_case {
        const char* name;
        jpeg_options options;
        int every; // rows that start an interval: the multiples of this
    };
    // Row r begins at MCU 21 r, so it starts an interval when the interval length divides 21 r. 5
    // shares no factor with 21, which leaves rows 0, 5, 10 and so on; 42 MCUs are two whole rows.
    const interval_case cases[] = {
        {"every MCU row", {.restart_rows = 1}, 1},  {"every 7 MCU rows", {.restart_rows = 7}, 7},
        {"every MCU", {.restart_mcus = 1}, 1},      {"every 5 MCUs", {.restart_mcus = 5}, 5},
        {"every 42 MCUs", {.restart_mcus = 42}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = make_jpeg(test::photo_picture(333, 611), c.options);
        const auto map = map_of(bytes);
        ASSERT_TRUE(map.has_value());
        EXPECT_EQ(map->shape.mcus_per_row, 21);
        EXPECT_EQ(map->shape.mcu_rows, 39);
        EXPECT_EQ(map->shape.mcu_height, 16);
        // Row 39 is one past the last and counts as a start, so that a run can end there.
        for (int row = 0; row <= 39; ++row)
            EXPECT_EQ(map->starts(row), row % c.every == 0 || row == 39) << row;
        // Row 0 is left out because its data follow the scan header, not a restart marker.
        for (int row = 1; row < 39; ++row) {
            if (!map->starts(row))
                continue;
            const auto at = static_cast<std::size_t>(map->data_at[static_cast<std::size_t>(row)]);
            // The row's data follow its marker.
            EXPECT_EQ(static_cast<std::size_t>(map->marker_at[static_cast<std::size_t>(row)]),
                      at - 2)
                << row;
            EXPECT_EQ(static_cast<unsigned char>(bytes[at - 2]), 0xFF) << row;
            EXPECT_GE(static_cast<unsigned char>(bytes[at - 1]), 0xD0) << row;
            EXPECT_LE(static_cast<unsigned char>(bytes[at - 1]), 0xD7) << row;
        }
        EXPECT_EQ(bytes.substr(static_cast<std::size_t>(map->marker_at[39]), 2), "\xFF\xD9");
    }
}

TEST_F(restart_files, files_whose_markers_cannot_be_trusted_have_no_map) {
    // 39 MCU rows have 38 markers between them, so counted from 0 the last is number 37.
    const std::string marked = make_jpeg(test::photo_picture(333, 611), {.restart_rows = 1});
    const std::pair<const char*, std::string> cases[] = {
        {"no markers", make_jpeg(test::photo_picture(333, 611))},
        {"progressive",
         make_jpeg(test::photo_picture(333, 611), {.progressive = true, .restart_rows = 1})},
        {"a marker numbered wrongly", test::renumbered_restart(marked, 9)},
        {"the last marker numbered wrongly", test::renumbered_restart(marked, 37)},
        {"a marker missing", test::without_restart(marked, 9)},
        {"cut short", test::truncated_jpeg(marked)},
        {"no end marker", marked.substr(0, marked.size() - 2)},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(map_of(bytes).has_value());
    }
}

// A tall picture fitted small takes every 27th row: the runs leave rows out,
// start and end where intervals do and hold each sampled row with the rows
// next to it.
TEST_F(restart_files, the_runs_hold_the_sampled_rows_and_start_at_markers) {
    for (const int every : {1, 7}) {
        SCOPED_TRACE(every);
        jpeg_info info;
        const auto map =
            map_of(make_jpeg(test::photo_picture(333, 1611), {.restart_rows = every}), &info);
        ASSERT_TRUE(map.has_value());
        const sampling_plan plan = make_plan(info, 60, 60);
        const std::vector<mcu_run> runs = runs_for(*map, info, plan, {0, plan.lines.size()});
        int decoded = 0;
        for (std::size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i].first % every, 0);
            EXPECT_TRUE(runs[i].end % every == 0 || runs[i].end == map->shape.mcu_rows);
            // Ends are exclusive and the comparison is strict: runs that touch have to be joined,
            // so at least one MCU row lies between two runs.
            if (i > 0) {
                EXPECT_GT(runs[i].first, runs[i - 1].end);
            }
            decoded += runs[i].end - runs[i].first;
        }
        // Intervals of 7 MCU rows are 112 pixel rows high, more than the 27 between sampled rows,
        // so nothing can be left out there. With a marker at each of the 101 MCU rows, fewer than
        // 75 may be decoded.
        if (every == 1) {
            EXPECT_LT(decoded, map->shape.mcu_rows * 3 / 4);
        }
        for (const sampled_line& line : plan.lines) {
            const auto holds = [&](int row) {
                for (const mcu_run& run : runs)
                    if (row >= run.first * 16 && row < run.end * 16)
                        return true;
                return false;
            };
            // The rows above and below count because 4:2:0 chrominance is interpolated across MCU
            // rows: row 32 also needs row 31, which lies in the MCU row before. At the picture's
            // edges the missing neighbour is replaced by the row itself.
            EXPECT_TRUE(holds(line.source_row) && holds(std::max(0, line.source_row - 1)) &&
                        holds(std::min(info.height - 1, line.source_row + 1)))
                << line.source_row;
        }
    }
}

} // namespace
} // namespace korvana::test
