// Finding a list line by a part of its number or name.

#include "catalogue/list_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvana::test {
namespace {

// Code-page lines: "Öle" and "Bürsten" hold Windows-1252 umlauts.
const std::vector<std::string> lines = {"101      Kerze rot", "102      Seife",
                                        "\xd6l        \xd6le", "A7       B\xfcrsten",
                                        "103      Kerze blau"};

TEST(list_search, finds_the_first_line_at_or_after_the_start_wrapping_round) {
    struct find_case {
        const char* text;
        int from;
        int found;
    };
    const find_case cases[] = {
        {"kerze", 0, 0},  {"KERZE", 1, 4},  {"kerze", 5, 0},  {"Kerze", -1, 0}, {"10", 2, 4},
        {"a7", 0, 3},     {"\xf6le", 0, 2}, // "öle" finds "Öle"
        {"B\xdcR", 0, 3}, {"seife", 2, 1},  {"Hosen", 0, -1}, {"", 0, -1},      {"blau", 4, 4},
    };
    for (const find_case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " from " + std::to_string(c.from));
        EXPECT_EQ(find_line_containing(lines, c.text, c.from), c.found);
    }
    EXPECT_EQ(find_line_containing({}, "a"), -1);
}

} // namespace
} // namespace korvana::test
