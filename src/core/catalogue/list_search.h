#pragma once
// Finding an entry of a list box by a part of its line (number or name).

#include "catalogue/list_lines.h"

#include <string_view>

namespace korvana {

// The first line at or after `from`, wrapping round to the start, that
// contains `text` with letter case ignored (Windows-1252 letters as
// `fold_case` folds them); -1 when none does or `text` is empty.
int find_line_containing(const list_lines& lines, std::string_view text, int from = 0);

} // namespace korvana
