#pragma once
// The shop's data folder as the Options tab sets it: the warnings of a
// missing or wrong one, shared by the tab-change check and the import.

#include "shop/script_files.h"
#include "store/files.h"

#include <string>
#include <string_view>

namespace korvana {

// The warning shown when a tab is chosen or an import started without a
// data folder.
inline constexpr std::string_view no_data_folder_warning =
    "Sie haben kein Korvana-Data-Verzeichnis angegeben!";
// The warning for a folder that is not a shop's data folder: a data folder
// without welcome.js, or an import source that lacks one of the ten files.
inline constexpr std::string_view wrong_folder_warning =
    "Das gewählte Verzeichnis ist nicht korrekt!\r\r"
    "Beispiel für einen korrekten Verzeichnis-Pfad:\r"
    "'C:\\korvana_online\\data\\'";
// A shop's data folder holds welcome.js.
inline bool is_shop_data_folder(const std::string& data_dir) {
    return file_exists(data_dir + std::string(welcome_script_file));
}

} // namespace korvana
