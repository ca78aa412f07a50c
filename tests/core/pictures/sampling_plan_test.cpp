/*
 * Checks which MCU rows a stored row depends on and which rows a sampling plan picks. The first
 * test fixes the runs from mcu_rows_of, and mcu_rows_needed builds on those runs to price a whole
 * plan. The second test makes two plans for the same header and target, one per row choice, then
 * compares where their lines fall and what they cost. Headers alone are enough; no picture is
 * decoded.
 */
#include "jpeg_info_fixture.h"
#include "pictures/picture_fit.h"
#include "pictures/picture_orientation.h"
#include "pictures/sampling_plan.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace korvana::test {
namespace {

// Runs are half open, and neighbouring lines often share MCU rows, so a set counts a shared one
// once.
int mcu_rows_needed(const jpeg_info& info, const sampling_plan& plan) {
    std::set<int> rows;
    for (const sampled_line& line : plan.lines) {
        const mcu_run run = mcu_rows_of(info, line.source_row);
        for (int m = run.first; m < run.end; ++m)
            rows.insert(m);
    }
    return static_cast<int>(rows.size());
}

TEST(sampling_plan, an_mcu_row_holds_a_row_and_the_rows_its_upsampling_reads) {
    const jpeg_info colour = header_of(64, 40, 16); // MCU rows 0-15, 16-31, 32-39
    EXPECT_EQ(mcu_rows_of(colour, 0), (mcu_run{0, 1}));
    EXPECT_EQ(mcu_rows_of(colour, 5), (mcu_run{0, 1}));
    // Row 15 is the last of its MCU row and its upsampling reads row 16, so the run reaches into
    // the next one; row 16 reaches back likewise. Row 39 has nothing below it.
    EXPECT_EQ(mcu_rows_of(colour, 15), (mcu_run{0, 2}));
    EXPECT_EQ(mcu_rows_of(colour, 16), (mcu_run{0, 2}));
    EXPECT_EQ(mcu_rows_of(colour, 39), (mcu_run{2, 3}));
    // Without subsampled colour no neighbour is read, so rows 7 and 8 stay in one MCU row each.
    const jpeg_info grey = header_of(64, 40, 8);
    EXPECT_EQ(mcu_rows_of(grey, 7), (mcu_run{0, 1}));
    EXPECT_EQ(mcu_rows_of(grey, 8), (mcu_run{1, 2}));
}

// Every line takes the nearest row or one within the middle half of its
// span, in the order of the lines, and the lines need fewer MCU rows.
TEST(sampling_plan, rows_chosen_for_few_mcu_rows_stay_near_their_lines) {
    struct plan_case {
        const char* name;
        jpeg_info info;
        int tw, th;
        int nearest_needs, fewest_needs; // MCU rows; -1: not checked
    };
    const plan_case cases[] = {
        // 200 lines, one at every 20th of 4000 rows, 250 MCU rows.
        {"24 MP at 4:2:0", header_of(6000, 4000, 16), 300, 300, 200, 150},
        // MCU rows of 8 rows: too short to serve two lines.
        {"24 MP greyscale", header_of(6000, 4000, 8), 300, 300, 200, 200},
        {"upside down", header_of(6000, 4000, 16, 3), 300, 300, 200, 150},
        // 300 lines over 6000 rows, 375 MCU rows.
        {"turned", header_of(4000, 6000, 16, 6), 300, 300, 300, 225},
        {"turned the other way", header_of(4000, 6000, 16, 8), 300, 300, 300, 225},
        {"reduced a little", header_of(640, 480, 16), 600, 600, -1, -1},
        {"enlarged", header_of(100, 100, 16), 300, 300, -1, -1},
        {"one row", header_of(500, 1, 16), 100, 100, -1, -1},
    };
    for (const plan_case& c : cases) {
        SCOPED_TRACE(c.name);
        const sampling_plan nearest = make_plan(c.info, c.tw, c.th);
        const sampling_plan fewest = make_plan(c.info, c.tw, c.th, row_choice::fewest_mcu_rows);
        // Later indexing is sized by the nearest plan, so differing counts must stop the test
        // here.
        ASSERT_EQ(fewest.lines.size(), nearest.lines.size());
        EXPECT_EQ(fewest.along, nearest.along);

        const bool turned = is_turned(c.info.orientation);
        const int n = static_cast<int>(nearest.lines.size());
        // Lines follow stored rows, which a turned picture shows as columns; the count is the
        // stored height either way.
        const int shown_rows = c.info.height; // the lines' direction
        std::vector<int> shown_of(static_cast<std::size_t>(c.info.height));
        for (int r = 0; r < shown_rows; ++r) {
            const stored_point p =
                turned ? stored_position(c.info.orientation, r, 0, c.info.width, c.info.height)
                       : stored_position(c.info.orientation, 0, r, c.info.width, c.info.height);
            shown_of[static_cast<std::size_t>(p.y)] = r;
        }
        // Plan entries are filed by line number, whatever their order in the plan. A missing line
        // stays -1, which lies outside the middle half.
        std::vector<int> row_of_line(static_cast<std::size_t>(n), -1);
        for (const sampled_line& line : fewest.lines)
            row_of_line[static_cast<std::size_t>(line.line)] =
                shown_of[static_cast<std::size_t>(line.source_row)];
        for (int k = 0; k < n; ++k) {
            const long long r = row_of_line[static_cast<std::size_t>(k)];
            const long long middle = 4LL * n * r + 2LL * n; // 4n times the row's middle
            EXPECT_TRUE(
                r == nearest_source(k, n, shown_rows) ||
                (middle >= (4LL * k + 1) * shown_rows && middle <= (4LL * k + 3) * shown_rows))
                << "line " << k << " takes row " << r;
            if (k > 0) {
                EXPECT_GE(r, row_of_line[static_cast<std::size_t>(k - 1)]) << "line " << k;
            }
        }
        EXPECT_LE(mcu_rows_needed(c.info, fewest), mcu_rows_needed(c.info, nearest));
        if (c.nearest_needs >= 0) {
            EXPECT_EQ(mcu_rows_needed(c.info, nearest), c.nearest_needs);
            EXPECT_EQ(mcu_rows_needed(c.info, fewest), c.fewest_needs);
        }
    }
}

} // namespace
} // namespace korvana::test
