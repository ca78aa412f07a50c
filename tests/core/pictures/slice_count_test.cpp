#include "pictures/sampling_plan.h"
#include "pictures/slice_count.h"

#include <gtest/gtest.h>

namespace korvana::test {
namespace {

jpeg_info source(int width, int height, int mcu_height, bool multiple_scans = false) {
    jpeg_info info;
    info.width = width;
    info.height = height;
    info.mcu_height = mcu_height;
    info.upsampled_vertically = mcu_height == 16;
    info.multiple_scans = multiple_scans;
    return info;
}

// Into 300 x 300: a 6000 x 4000 source gives 200 lines, one at every 20th row.
TEST(slice_count, slices_are_taken_where_they_gain) {
    struct slice_case {
        const char* name;
        jpeg_info info;
        bool restarts;
        int threads;
        int slices;
    };
    const slice_case cases[] = {
        {"24 MP at 4:2:0: 4 of 5 MCU rows sampled", source(6000, 4000, 16), false, 4, 2},
        {"24 MP greyscale: 2 of 5 MCU rows sampled", source(6000, 4000, 8), false, 4, 1},
        {"12 MP", source(4000, 3000, 16), false, 4, 1},
        {"96 MP: every other MCU row sampled", source(12000, 8000, 16), false, 4, 1},
        {"24 MP with markers", source(6000, 4000, 16), true, 4, 3},
        {"24 MP with markers on two threads", source(6000, 4000, 16), true, 2, 2},
        {"3 MP with markers", source(2000, 1500, 16), true, 4, 1},
        {"24 MP progressive", source(6000, 4000, 16, true), false, 4, 1},
        {"no thread count known", source(6000, 4000, 16), true, 0, 1},
    };
    for (const slice_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(slice_count(c.info, make_plan(c.info, 300, 300), c.restarts, c.threads),
                  c.slices);
    }
}

} // namespace
} // namespace korvana::test
