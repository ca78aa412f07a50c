#pragma once
// The ten files and the product pictures an import takes over from an
// existing shop, and the folders it reads from and writes to.

#include "shop/data_folder.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace korvana {

enum class import_kind {
    welcome,  // welcome.js: copied, read back into welcome.dat and the welcome box
    array,    // categories.js, products.js: copied, read back into the working copy
    copy,     // edit.js: copied only
    page,     // a text page: copied, its body extracted into the working copy
    pictures, // img/*.jpg: copied byte for byte; a source without img/ has none
};

// One row of the table. Script files come from the source folder and go to
// the data folder, pages from the source root to the shop root, under the
// same name; the pictures step's `file` is their folder. `caption` is the check box's text (UTF-8).
struct import_step {
    std::string_view caption;
    std::string_view file;
    import_kind kind;
    std::string_view working_copy; // empty for edit.js
    std::string_view header;       // the array script's header
    int progress;                  // the progress bar's position after the step
};

inline constexpr std::size_t import_step_count = 11;

// In the order of checking, of the check boxes and of processing.
const std::array<import_step, import_step_count>& import_steps();

// Which steps the user chose, in the table's order.
using import_selection = std::array<bool, import_step_count>;

// An import needs a data folder: without one its copies would land in the
// process's current folder.
bool can_import_into(const std::string& data_dir);

struct import_folders {
    std::string source_folder; // ends with a separator
    std::string source_root;   // the source folder's parent
    std::string data_dir;
    std::string shop_root; // the data folder's parent
    std::string program_dir;
};

// The chosen folder gets a final separator unless it already ends with one.
import_folders make_import_folders(std::string_view chosen_folder, const std::string& data_dir,
                                   const std::string& program_dir);

std::string source_path(const import_folders& folders, const import_step& step);
std::string target_path(const import_folders& folders, const import_step& step);

// The folders of an import from the chosen folder. A chosen folder that
// holds a "data" folder (a shop's own folder) and lacks the script files
// stands for that data folder.
import_folders find_import_folders(std::string_view chosen_folder, const std::string& data_dir,
                                   const std::string& program_dir);

// A source without its script files is no shop; a missing page, or a source
// without pictures, only leaves that step out.
bool is_required(const import_step& step);

// The paths of the required source files that do not exist, in the table's
// order.
std::vector<std::string> missing_sources(const import_folders& folders);

// Which steps' sources are there; the pictures' folder counts as there.
import_selection present_sources(const import_folders& folders);

// The warning for a source folder without those files: its first line, which
// folder to choose, the missing files one per line (UTF-8), then the example
// of a correct folder.
std::string missing_sources_warning(const std::vector<std::string>& missing);

} // namespace korvana
