#pragma once
// The one text a multi-line box stands for (the welcome text, a product's
// description).

#include <string>
#include <vector>

namespace korvana {

// The non-empty lines joined with one space between each two, so a typed line
// break keeps the words apart; a box of only line breaks gives the empty text.
std::string join_memo_lines(const std::vector<std::string>& lines);

} // namespace korvana
