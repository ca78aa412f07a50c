#pragma once
// The shop's data folder as the Options tab sets it: the warnings of a
// missing or wrong one, shared by the tab-change check and the import.

#include "shop/script_files.h"
#include "shop/text_pages.h"
#include "store/files.h"

#include <string>
#include <string_view>

namespace korvana {

// The warning shown when a tab is chosen or an import started without a
// data folder.
inline constexpr std::string_view no_data_folder_warning =
    "Sie haben kein Korvana-Data-Verzeichnis angegeben!";
// The warning for a data folder without welcome.js; an import source that
// lacks some of its files gets the same lines with those files between them.
inline constexpr std::string_view wrong_folder_first_line =
    "Das gewählte Verzeichnis ist nicht korrekt!";
inline constexpr std::string_view correct_folder_example =
    "Beispiel für einen korrekten Verzeichnis-Pfad:\r"
    "'C:\\korvana_online\\data\\'";
inline const std::string wrong_folder_warning =
    std::string(wrong_folder_first_line) + "\r\r" + std::string(correct_folder_example);
// The warning when the shop's start page, shop_start_page, is not there.
inline constexpr std::string_view no_start_page_warning =
    "Die Startseite des Shops wurde nicht gefunden:";
// The warning when the system cannot open the start page.
inline constexpr std::string_view start_page_not_opened_warning =
    "Die Startseite konnte nicht geöffnet werden:";

// The shop's start page: index.html in the shop root.
inline std::string shop_start_page(const std::string& data_dir) {
    return shop_root(data_dir) + "index.html";
}

// The data folder config.ini names, as the program uses it: a relative one
// (starting neither at a root, "/" or "\\", nor at a drive, "C:") lies below
// the program's folder, so a program folder moved with its shop keeps working
// wherever it is. An empty value stays empty.
inline std::string data_folder_below_program(const std::string& program_dir,
                                             const std::string& stored) {
    const bool from_root = !stored.empty() && (stored[0] == '/' || stored[0] == '\\');
    const bool with_drive = stored.size() >= 2 && stored[1] == ':';
    if (stored.empty() || from_root || with_drive)
        return stored;
    return program_dir + stored;
}

// A shop's data folder holds welcome.js.
inline bool is_shop_data_folder(const std::string& data_dir) {
    return file_exists(data_dir + std::string(welcome_script_file));
}

} // namespace korvana
