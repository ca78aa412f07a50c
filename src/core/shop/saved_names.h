#pragma once
// The names below the shop root and the program folder that a save of the
// program writes, as a backup set names them: what a restore may put back.

#include "store/backup_restore.h"

#include <string>
#include <string_view>

namespace korvana {

// "Programm/" and one of the nine working copies (never the program file or
// config.ini), one of the six pages at the shop root, or in the data folder
// `data_folder` (its name below the shop root) a script "<name>.js" or a
// picture "img/<number>.jpg".
bool is_saved_name(std::string_view name, std::string_view data_folder);

// The rule for the shop of `data_dir`.
saved_name_rule saved_names_of(const std::string& data_dir);

} // namespace korvana
