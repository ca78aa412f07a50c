#pragma once
// An existing shop for the import tests, written with the program's own saves,
// and a snapshot of a folder tree to show that nothing was written.

#include "shop/script_files.h"
#include "shop/text_pages.h"
#include "store/files.h"
#include "store/line_list.h"
#include "store/native_path.h"

#include "file_helpers.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace korvana::test {

// The content of an existing shop.
struct shop_content {
    std::vector<std::string> welcome_memo{"Willkommen bei J\xF6rg's", "Kerzen \\ Seifen"};
    line_list categories{{"1|Kerzen", "2|Peter's \xC4"}};
    line_list products{{"K1|Kerze|Handgezogen|1|20 cm|4,90|19", "S1|Seife|'Sol'|2|80 g|2,90|7"}};
    std::vector<std::string> page_memo{"<b>Text</b> f\xFCr", "", "die Seite"};
    std::string edit_js = "// edit\nvar edit=1;\n";
};

// Writes a shop into `data` and its parent with the program's own saves
// (their working copies go to `scratch`), edit.js as raw bytes.
inline void write_shop(const std::string& data, const std::string& scratch,
                       const shop_content& shop) {
    save_welcome_text(data, scratch, shop.welcome_memo);
    save_record_list(category_script, data, scratch, shop.categories);
    save_record_list(product_script, data, scratch, shop.products);
    for (const auto& page : text_page_table)
        if (page.text != shop_text::welcome)
            write_text_page(page, data, scratch, shop.page_memo);
    save_file(data + "edit.js", shop.edit_js);
}

// Every file below a folder with its bytes (comparable_bytes).
inline std::map<std::string, std::string> snapshot(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(native_path(folder)))
        if (entry.is_regular_file())
            files[path_text(entry.path()).value()] = comparable_bytes(
                path_text(entry.path()).value(), read_file(path_text(entry.path()).value()));
    return files;
}

} // namespace korvana::test
