/*
 * Checks which stored data folders are put below the program folder and which are used as stored,
 * with one parameterized test run over a table of stored and expected paths.
 */
#include "shop/data_folder.h"

#include <gtest/gtest.h>

namespace korvana::test {
namespace {

struct folder_case {
    const char* stored;
    const char* used;
};

class data_folder_below_program_test : public ::testing::TestWithParam<folder_case> {};

TEST_P(data_folder_below_program_test, only_a_relative_folder_moves_below_the_program) {
    EXPECT_EQ(data_folder_below_program("/opt/korvana/", GetParam().stored), GetParam().used);
}

// A leading slash or backslash, or a drive letter with its colon, keeps a path as it is, and so
// does an empty value. Relative paths get the program folder in front, their own separators
// unchanged.
INSTANTIATE_TEST_SUITE_P(
    stored_values, data_folder_below_program_test,
    ::testing::Values(folder_case{"", ""},
                      folder_case{"demo-shop\\data\\", "/opt/korvana/demo-shop\\data\\"},
                      folder_case{"data/", "/opt/korvana/data/"},
                      folder_case{"/srv/shop/data/", "/srv/shop/data/"},
                      folder_case{"\\\\server\\shop\\data\\", "\\\\server\\shop\\data\\"},
                      folder_case{"\\shop\\data\\", "\\shop\\data\\"},
                      folder_case{"C:\\korvana_online\\data\\", "C:\\korvana_online\\data\\"},
                      folder_case{"d:/shop/data/", "d:/shop/data/"}));

} // namespace
} // namespace korvana::test
