#pragma once
// The shop's script files welcome.js, categories.js and products.js: built from
// the welcome text and the record lists, and read back by the import.
//
// Inside the quoted strings a backslash is written as "\\" and an apostrophe
// as "\'", so any text gives valid JavaScript; reading back undoes exactly
// these two and keeps every other backslash as written.

#include "shop/text_pages.h"
#include "store/error.h"
#include "store/line_list.h"
#include "store/save_batch.h"

#include <string>
#include <string_view>
#include <vector>

namespace korvana {

inline constexpr std::string_view welcome_header = "var welcome=";
inline constexpr std::string_view welcome_script_file = text_page_of(shop_text::welcome).shop_file;
inline constexpr std::string_view welcome_working_copy =
    text_page_of(shop_text::welcome).working_copy;
inline constexpr std::string_view array_footer = ");";

// One array script, the working copy saved after it, and the save's name in
// its backup set.
struct array_script {
    std::string_view header;
    std::string_view script_file;
    std::string_view working_copy;
    std::string_view save_name;
};
inline constexpr array_script category_script{"cat=new Array(", "categories.js", "categories.dat",
                                              "Kategorien"};
inline constexpr array_script product_script{"prod=new Array(", "products.js", "products.dat",
                                             "Produkte"};

std::string escape_script_text(std::string_view text);
std::string unescape_script_text(std::string_view text);

// "var welcome=" and the quoted text followed by ";".
line_list welcome_script_lines(std::string_view welcome_text);
// The header, one quoted record per line (all but the last followed by ","),
// and ");".
line_list array_script_lines(std::string_view header, const line_list& records);
// The bytes of those lines, each ended by CR LF, built in one piece.
std::string array_script_bytes(std::string_view header, const line_list& records);

// Turn the loaded lines of a script file into the welcome text (one line) or
// the record lines. Empty lines before the header, after the footer and
// between the records are skipped. A file of another shape gives a format
// error naming `file`, and the lines stay as they were.
void read_welcome_script(line_list& lines, const std::string& file);
void read_array_script(line_list& lines, std::string_view header, const std::string& file);

// The save sequences of the save buttons: the script file into the data
// folder first, then the working copy into the program folder (both folders
// end with a separator), published together as one save with its backup set.
// A failure leaves both files as they were.
void save_welcome_text(const std::string& data_dir, const std::string& program_dir,
                       const std::vector<std::string>& memo_lines);
void save_record_list(const array_script& script, const std::string& data_dir,
                      const std::string& program_dir, const line_list& records);
// Adds the two files of a record list's save to a larger save.
void add_record_list(save_batch& batch, const array_script& script, const std::string& data_dir,
                     const std::string& program_dir, const line_list& records);

// The error of a shop file read back that is not of the expected shape.
error file_shape_error(const std::string& file, const std::string& reason);

} // namespace korvana
