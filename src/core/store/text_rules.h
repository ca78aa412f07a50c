#pragma once
// The small text rules on 8-bit texts. Positions count from 1.

#include "store/line_list.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korvana {

// The text without leading and trailing blanks and tabs.
std::string_view trim_blanks(std::string_view text);

// Same length and same bytes; case counts, nothing trimmed.
bool texts_equal(std::string_view a, std::string_view b);

// The code-page text with every upper-case letter of Windows-1252 turned
// into its lower-case form (A-Z, the accented capitals,    ),
// as file names compare on Windows.
std::string fold_case(std::string_view text);
void fold_case_in_place(std::string& text);

// Removes every line of length 0, keeping the order of the others.
void remove_empty_lines(line_list& lines);

// Whole-number text: leading blanks, then "-"/"+" and decimal digits, or
// "$", "x", "X", "0x", "0X" and at most 8 significant hex digits (a 32-bit
// pattern), or decimal digits; nothing may follow.
std::optional<std::int32_t> try_parse_integer(std::string_view text);
std::int32_t parse_integer(std::string_view text); // number error when invalid
std::int32_t parse_integer(std::string_view text, std::int32_t fallback);

std::string format_integer(std::int64_t number);

} // namespace korvana
