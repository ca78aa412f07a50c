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

// A search in slices finds what one search finds, however small the slices.
TEST(list_search, in_slices_finds_the_same_line_and_stops_at_the_end) {
    for (const int limit : {1, 2, 5}) {
        SCOPED_TRACE(limit);
        line_search search("blau", 1, static_cast<int>(lines.size()));
        int found = line_search::unfinished, calls = 0;
        while (found == line_search::unfinished && calls < 10) {
            found = search.next(lines, limit);
            ++calls;
        }
        EXPECT_EQ(found, 4);
        EXPECT_EQ(calls, (4 + limit - 1) / limit);
        line_search missing("Hosen", 3, static_cast<int>(lines.size()));
        found = line_search::unfinished;
        for (calls = 0; found == line_search::unfinished && calls < 10; ++calls)
            found = missing.next(lines, limit);
        EXPECT_EQ(found, line_search::not_found);
    }
    // A list that changed its length since the start is not searched on.
    line_search search("Seife", 0, 3);
    EXPECT_EQ(search.next(lines, 10), line_search::not_found);
}

} // namespace
} // namespace korvana::test
