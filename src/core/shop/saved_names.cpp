/*
 * Decides whether a name from a backup set is one that a save could have written. A name is tried
 * as a working copy under the program prefix, as a page at the shop root, and as a script or
 * picture in the data folder; whatever fits none of these is refused.
 */
#include "shop/saved_names.h"

#include "pictures/picture_file.h"
#include "shop/program_files.h"
#include "shop/text_pages.h"
#include "store/files.h"

#include <algorithm>

namespace korvana {
namespace {

bool is_working_copy(std::string_view name) {
    return std::find(working_copy_names.begin(), working_copy_names.end(), name) !=
           working_copy_names.end();
}

bool is_page(std::string_view name) {
    return std::any_of(text_page_table.begin(), text_page_table.end(), [&](const text_page& p) {
        // The table also holds welcome.js, which lies in the data folder; the test for ".html"
        // keeps it from being accepted at the shop root.
        return p.shop_file.ends_with(".html") && p.shop_file == name;
    });
}

// A file name without folders that ends in `extension` after a stem of its own.
bool is_file_with(std::string_view name, std::string_view extension) {
    return name.size() > extension.size() && name.ends_with(extension) &&
           name.find('/') == name.npos;
}

bool is_in_data_folder(std::string_view name) {
    if (is_file_with(name, ".js"))
        return true;
    constexpr std::string_view pictures = "img/";
    if (!name.starts_with(pictures))
        return false;
    name.remove_prefix(pictures.size());
    // For "img/12.jpg" the name is now "12.jpg", and "12" is checked as a picture's name. The 4 is
    // the length of ".jpg"; the first test ensures that the name is longer.
    return is_file_with(name, ".jpg") && names_picture_file(name.substr(0, name.size() - 4));
}

// The last folder's name of a folder path, with or without a final separator.
std::string last_folder_name(const std::string& folder) {
    // "C:\shop\data\" and "C:\shop\data" both give "data"; a path of nothing but separators gives
    // an empty name.
    std::string_view rest = folder;
    while (!rest.empty() && is_separator(rest.back()))
        rest.remove_suffix(1);
    std::size_t start = rest.size();
    while (start > 0 && !is_separator(rest[start - 1]))
        --start;
    return std::string(rest.substr(start));
}

} // namespace

bool is_saved_name(std::string_view name, std::string_view data_folder) {
    const std::string program_prefix = std::string(program_part_name) + "/";
    // A name with the program prefix is settled here and does not reach the tests below, even if
    // the data folder bears the same name.
    if (name.starts_with(program_prefix))
        return is_working_copy(name.substr(program_prefix.size()));
    if (is_page(name))
        return true;
    const std::string data_prefix = std::string(data_folder) + "/";
    // Without a data folder the prefix would be a bare "/", so an empty one matches nothing.
    return !data_folder.empty() && name.starts_with(data_prefix) &&
           is_in_data_folder(name.substr(data_prefix.size()));
}

saved_name_rule saved_names_of(const std::string& data_dir) {
    // The rule holds its own copy of the folder name and does not depend on `data_dir` living on.
    return [data_folder = last_folder_name(data_dir)](std::string_view name) {
        return is_saved_name(name, data_folder);
    };
}

} // namespace korvana
