/*
 * Puts a backup set into the short German wording of the restore window. The set's kind chooses
 * the wording, and the names of its entries supply the counts or the name of the text. An entry
 * under the program folder's prefix is a program file, any other one belongs to the shop.
 */
#include "shop/backup_description.h"

#include "shop/script_files.h"
#include "shop/text_pages.h"
#include "store/codec.h"

#include <algorithm>

namespace korvana {
namespace {

// Only 1 takes the singular, so none gives "0 Dateien".
std::string counted(std::size_t n, std::string_view one, std::string_view many) {
    return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

std::string_view file_part(std::string_view name) {
    const std::size_t slash = name.rfind('/');
    return slash == name.npos ? name : name.substr(slash + 1);
}

bool in_program_folder(const backup_entry& entry) {
    // The slash is part of the prefix, so a shop file whose name merely begins the same way does
    // not match.
    return entry.name.starts_with(std::string(program_part_name) + "/");
}

// A product picture: a .jpg in the data folder's img folder.
bool is_picture(const backup_entry& entry) {
    return !in_program_folder(entry) && entry.name.ends_with(".jpg") &&
           entry.name.find("img/") != std::string::npos;
}

std::size_t count_if_entry(const backup_set& set, bool (*which)(const backup_entry&)) {
    return static_cast<std::size_t>(std::count_if(set.entries.begin(), set.entries.end(), which));
}

// The first shop entry found in the table of text pages gives the name. Folders are ignored in the
// comparison, and a set without such an entry is called just "Text".
std::string text_name(const backup_set& set) {
    for (const backup_entry& entry : set.entries)
        if (!in_program_folder(entry))
            for (const text_page& page : text_page_table)
                if (file_part(entry.name) == page.shop_file)
                    return std::string(page.name);
    return "Text";
}

} // namespace

std::string backup_set_description(const backup_set& set) {
    const std::size_t files = set.entries.size();
    // Comes before the tests of the kind, so a set without a list is described by its number of
    // files whatever its kind says.
    if (!set.listed)
        return "Ohne Liste: " + counted(files, "Datei", "Dateien");
    if (set.kind == "Text")
        return text_name(set);
    if (set.kind == category_script.save_name)
        return set.kind;
    if (set.kind == product_script.save_name) {
        const std::size_t pictures = count_if_entry(set, is_picture);
        return pictures == 0 ? set.kind : set.kind + ", " + counted(pictures, "Bild", "Bilder");
    }
    if (set.kind == "Import") {
        // Program files are not counted: 10 shop files and 9 working copies give "Import: 10
        // Dateien".
        const std::size_t shop_files =
            count_if_entry(set, [](const backup_entry& e) { return !in_program_folder(e); });
        return "Import: " + counted(shop_files, "Datei", "Dateien");
    }
    // A restore, or a kind this program does not know.
    return (set.kind.empty() ? std::string("unbekannt") : cp1252_to_utf8(set.kind)) + ": " +
           counted(files, "Datei", "Dateien");
}

// The date is derived from the set's folder name, not from its entries.
std::string backup_set_line(const backup_set& set) {
    return backup_set_date(set.folder_name) + "  " + backup_set_description(set);
}

} // namespace korvana
