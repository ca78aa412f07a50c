#pragma once
// The lines of a line list or of a list box's lines as strings, to compare
// and print in expectations.

#include "catalogue/list_lines.h"
#include "store/line_list.h"

#include <string>
#include <vector>

namespace korvana::test {

inline std::vector<std::string> lines_of(const line_list& list) {
    return {list.lines().begin(), list.lines().end()};
}

inline std::vector<std::string> lines_of(const list_lines& list) {
    std::vector<std::string> lines;
    for (int i = 0; i < list.count(); ++i)
        lines.push_back(list.get(i));
    return lines;
}

} // namespace korvana::test
