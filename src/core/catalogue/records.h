#pragma once
// Catalogue record lines ("|"-separated), their list lines and category keys.

#include "catalogue/list_lines.h"
#include "store/line_list.h"

#include <future>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvana {

struct category_record {
    std::string number, name;
    friend bool operator==(const category_record&, const category_record&) = default;
};

struct product_record {
    std::string number, name, descr, cat, size, price, mwst;
    friend bool operator==(const product_record&, const product_record&) = default;
};

// Split at the last "|"; a line without "|" is all name.
category_record split_category_record(std::string_view line);
// Split at the first "|", six times; a rest without "|" is the whole field,
// and `mwst` keeps any further "|".
product_record split_product_record(std::string_view line);

std::string join_category_record(const category_record& record);
std::string join_product_record(const product_record& record);

// Number, 6 - length spaces (none when not positive), three spaces, name.
std::string startup_list_line(std::string_view number, std::string_view name);
// Number, 9 - length spaces but at least one, name.
std::string dialog_list_line(std::string_view number, std::string_view name);

// The number of a category or product record line.
std::string_view record_number_of(std::string_view record, record_kind kind);
// The start-up list line of a category or product record line.
std::string startup_list_line_of(std::string_view record, record_kind kind);

// The text before the first space; a line without any space is its own key.
std::string category_key_of(std::string_view list_line);

// The index of the last list line whose key equals `cat` exactly, or -1.
int find_category_line(std::string_view cat, const list_lines& lines);

// A working copy loaded without its zero-length lines; `cut`, when given,
// tells where a NUL cut the file (everything from it on is left out).
line_list load_record_lines(const std::string& path, std::optional<nul_cut>* cut = nullptr);

// load_record_lines with its cut, begun in a thread of its own (in the
// caller's at get() when no thread can be started); get() gives the lines or
// rethrows the load's error.
struct record_file {
    line_list records;
    std::optional<nul_cut> cut;
};
std::future<record_file> load_record_lines_ahead(std::string path);
// The start-up list lines of the records, built as they are read.
list_lines category_list_lines(const line_list& records);
list_lines product_list_lines(const line_list& records);

} // namespace korvana
