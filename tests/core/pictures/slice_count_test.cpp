/*
 * Pins the number of slices chosen for a decode from the header, the presence of restart markers
 * and the thread count. The nearest pick also passes its sampling plan, since the share of MCU
 * rows sampled decides whether slices pay without markers. The smooth reduction passes no plan.
 * The tables use headers only, so large pictures cost nothing here.
 */
#include "jpeg_info_fixture.h"
#include "pictures/sampling_plan.h"
#include "pictures/slice_count.h"

#include <gtest/gtest.h>

namespace korvana::test {
namespace {

// Into 300 x 300: a 6000 x 4000 source gives 200 lines, one at every 20th row.
TEST(slice_count, slices_are_taken_where_they_gain) {
    struct slice_case {
        const char* name;
        jpeg_info info;
        bool restarts;
        int threads;
        int slices;
        // Cases that leave this out sample the nearest rows.
        row_choice choice = row_choice::nearest;
    };
    // The first two cases share a header and differ in the plan: 200 of 250 MCU rows give two
    // slices, 150 give one. With markers the thread count is a ceiling, as 96 MP drops from three
    // slices to two on two threads, and an unknown count of 0 still yields one slice.
    const slice_case cases[] = {
        {"24 MP at 4:2:0: 4 of 5 MCU rows sampled", header_of(6000, 4000, 16), false, 4, 2},
        {"24 MP at 4:2:0, rows chosen: 3 of 5", header_of(6000, 4000, 16), false, 4, 1,
         row_choice::fewest_mcu_rows},
        {"24 MP greyscale: 2 of 5 MCU rows sampled", header_of(6000, 4000, 8), false, 4, 1},
        {"12 MP", header_of(4000, 3000, 16), false, 4, 1},
        {"96 MP: every other MCU row sampled", header_of(12000, 8000, 16), false, 4, 1},
        {"24 MP with markers", header_of(6000, 4000, 16), true, 4, 2},
        {"96 MP with markers", header_of(12000, 8000, 16), true, 4, 3},
        {"96 MP with markers on two threads", header_of(12000, 8000, 16), true, 2, 2},
        {"12 MP with markers", header_of(4000, 3000, 16), true, 4, 1},
        {"24 MP progressive", header_of(6000, 4000, 16, 1, true), false, 4, 1},
        {"no thread count known", header_of(6000, 4000, 16), true, 0, 1},
    };
    for (const slice_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(slice_count(c.info, make_plan(c.info, 300, 300, c.choice), c.restarts, c.threads),
                  c.slices);
    }
}

// The smooth reduction decodes every row: side by side only from markers.
TEST(slice_count, the_smooth_reduction_takes_slices_only_with_markers) {
    struct smooth_case {
        const char* name;
        jpeg_info info;
        bool restarts;
        int threads;
        int slices;
    };
    // Size and threads both limit the result: on eight threads 24 MP gets four slices and 5 MP
    // two, while two threads hold 24 MP to two.
    const smooth_case cases[] = {
        {"24 MP with markers", header_of(6000, 4000, 16), true, 8, 4},
        {"24 MP with markers on two threads", header_of(6000, 4000, 16), true, 2, 2},
        {"5 MP with markers", header_of(2700, 1900, 16), true, 8, 2},
        {"24 MP without markers", header_of(6000, 4000, 16), false, 8, 1},
        {"24 MP progressive", header_of(6000, 4000, 16, 1, true), false, 8, 1},
    };
    for (const smooth_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(smooth_slice_count(c.info, c.restarts, c.threads), c.slices);
    }
}

} // namespace
} // namespace korvana::test
