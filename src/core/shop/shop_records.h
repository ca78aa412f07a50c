#pragma once
// The records the shop publishes, read back from its script file: the
// fallback for a working copy that could not be loaded at start-up.

#include "shop/script_files.h"
#include "store/line_list.h"

#include <optional>
#include <string>

namespace korvana {

// The record lines of `script`'s file in the data folder, or nothing when no
// data folder is set, the file cannot be read, is not of the expected shape
// or holds no record.
std::optional<line_list> read_shop_records(const std::string& data_dir, const array_script& script);

} // namespace korvana
