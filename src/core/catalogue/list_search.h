#pragma once
// Finding an entry of a list box by a part of its line (number or name).

#include "catalogue/list_lines.h"

#include <string>
#include <string_view>

namespace korvana {

// The first line at or after `from`, wrapping round to the start, that
// contains `text` with letter case ignored (Windows-1252 letters as
// `fold_case` folds them); -1 when none does or `text` is empty.
int find_line_containing(const list_lines& lines, std::string_view text, int from = 0);

// The same search in slices, so that a long list can be searched between
// other work: each call of next() looks at a limited number of lines.
class line_search {
public:
    static constexpr int not_found = -1, unfinished = -2;

    line_search(std::string_view text, int from, int count);
    // Looks at up to `limit` more lines: the first match, not_found when
    // every line has been looked at without one (or the text is empty), else
    // unfinished. `lines` must have the count given at the start.
    int next(const list_lines& lines, int limit);

private:
    std::string wanted_; // folded
    int start_ = 0, looked_ = 0, count_ = 0;
    std::string line_; // the line looked at, kept to reuse its memory
};

} // namespace korvana
