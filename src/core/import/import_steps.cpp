/*
 * Keeps the fixed table of import steps and derives from it where each file is read and written.
 * make_import_folders fixes the folders that source_path and target_path build on, and
 * find_import_folders uses missing_sources to choose between the given folder and its "data"
 * subfolder. A step's place in the table is also its index in an import_selection and in the
 * plan's writes.
 */
#include "import/import_steps.h"

#include "shop/script_files.h"
#include "shop/text_pages.h"
#include "store/codec.h"
#include "store/files.h"

namespace korvana {

namespace {

// The step of a text page, named, filed and copied as the text table says.
constexpr import_step page_step(shop_text text, int progress) {
    // Evaluated at compile time as part of step_table, so a page's names come from the text table
    // alone and cannot drift from it.
    const text_page& page = text_page_of(text);
    return {page.name, page.shop_file, import_kind::page, page.working_copy, "", progress};
}

// Reordering rows changes the meaning of every selection index and the order of the writes.
// Progress values must not fall from row to row; the last page and the pictures both stand at 100.
constexpr std::array<import_step, import_step_count> step_table{{
    {"Willkommen", welcome_script_file, import_kind::welcome, welcome_working_copy, "", 10},
    {"Produkte", product_script.script_file, import_kind::array, product_script.working_copy,
     product_script.header, 20},
    {"Kategorien", category_script.script_file, import_kind::array, category_script.working_copy,
     category_script.header, 30},
    {"Edit", "edit.js", import_kind::copy, "", "", 40},
    page_step(shop_text::agb, 50),
    page_step(shop_text::wir, 60),
    page_step(shop_text::impressum, 70),
    page_step(shop_text::kontakt, 80),
    page_step(shop_text::versand, 90),
    page_step(shop_text::widerruf, 100),
    {"Produktbilder", "img/", import_kind::pictures, "", "", 100},
}};

} // namespace

const std::array<import_step, import_step_count>& import_steps() {
    return step_table;
}

bool can_import_into(const std::string& data_dir) {
    return !data_dir.empty();
}

import_folders make_import_folders(std::string_view chosen_folder, const std::string& data_dir,
                                   const std::string& program_dir) {
    std::string source = with_final_separator(std::string(chosen_folder));
    // Taken before source is moved into the result. If Shop/data is chosen, source_root is Shop,
    // where the pages are looked for, and the other files come from Shop/data.
    std::string root = parent_folder(source);
    return {std::move(source), std::move(root), data_dir, shop_root(data_dir), program_dir};
}

std::string source_path(const import_folders& folders, const import_step& step) {
    // Names are appended without a separator, so both folders must already end in one.
    return (step.kind == import_kind::page ? folders.source_root : folders.source_folder) +
           std::string(step.file);
}

std::string target_path(const import_folders& folders, const import_step& step) {
    return (step.kind == import_kind::page ? folders.shop_root : folders.data_dir) +
           std::string(step.file);
}

import_folders find_import_folders(std::string_view chosen_folder, const std::string& data_dir,
                                   const std::string& program_dir) {
    import_folders chosen = make_import_folders(chosen_folder, data_dir, program_dir);
    // A complete folder wins even if it has a "data" folder inside.
    if (missing_sources(chosen).empty())
        return chosen;
    const std::string inner = chosen.source_folder + "data";
    if (!folder_exists(inner))
        return chosen;
    // The inner folder is taken without checking that it is complete, so callers still have to ask
    // missing_sources about the result.
    return make_import_folders(inner, data_dir, program_dir);
}

bool is_required(const import_step& step) {
    // Leaves the welcome, product, category and "edit.js" steps as required.
    return step.kind != import_kind::page && step.kind != import_kind::pictures;
}

std::vector<std::string> missing_sources(const import_folders& folders) {
    std::vector<std::string> missing;
    for (const auto& step : step_table) {
        std::string path = source_path(folders, step);
        if (is_required(step) && !file_exists(path))
            missing.push_back(std::move(path));
    }
    return missing;
}

import_selection present_sources(const import_folders& folders) {
    import_selection present{};
    for (std::size_t i = 0; i < step_table.size(); ++i)
        present[i] = step_table[i].kind == import_kind::pictures ||
                     file_exists(source_path(folders, step_table[i]));
    return present;
}

std::string missing_sources_warning(const std::vector<std::string>& missing) {
    std::string text(wrong_folder_first_line);
    text += "\r\rBitte wählen Sie den Ordner »data« des Shops.";
    // Meant for a list with at least one path; an empty one would give the plural heading with
    // nothing below it.
    text += missing.size() == 1 ? "\r\rEs fehlt:" : "\r\rEs fehlen:";
    for (const std::string& path : missing)
        text += "\r" + path;
    return text + "\r\r" + std::string(correct_folder_example);
}

} // namespace korvana
