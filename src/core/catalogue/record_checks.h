#pragma once
// The checks a dialog makes before it stores a typed record: no field holds
// the field separator, and no number is given to a second entry. Warnings are
// UTF-8 texts; record texts are code-page texts.

#include "store/line_list.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace korvana {

// A field of a dialog: its label without the colon (UTF-8) and its text.
struct labelled_text {
    std::string_view label;
    std::string_view text;
};

// A number of nothing but blanks is as good as none: the dialogs refuse it
// as an empty field.
bool number_is_missing(std::string_view number);

// The warning for the first field that holds "|", or nothing.
std::optional<std::string> separator_refusal(std::span<const labelled_text> fields);

// Numbers as they are compared: without leading and trailing blanks; product
// numbers also without regard to letter case, as Windows compares the names
// of the picture files they give.
std::string category_number_key(std::string_view number);
std::string product_number_key(std::string_view number);

// The warning when `number` would be a second entry's number: when the record
// is new (`own` is -1) or its edit changes the number of record `own`, and
// another record has the number. Nothing otherwise.
std::optional<std::string> category_number_refusal(const line_list& categories,
                                                   std::string_view number, int own);
std::optional<std::string> product_number_refusal(const line_list& products,
                                                  std::string_view number, int own);

// The number field of a product record line (before its first "|").
std::string_view product_number_of(std::string_view record_line);

} // namespace korvana
