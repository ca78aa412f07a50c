/*
 * Decides which folder holds the program's own files and fills a fresh one from a shop.
 * set_up_first_start runs the sequence: it checks that the folder is fresh, copies the template,
 * lets take_over_shop derive working copies and settings through the import's plan, then fills the
 * gaps with empty files. Paths are joined by plain concatenation, so folders passed in must
 * already end with a separator; only local_app_data gets one added.
 */
#include "import/program_folder_setup.h"

#include "import/import_plan.h"
#include "import/import_steps.h"
#include "shop/data_folder.h"
#include "shop/program_files.h"
#include "store/files.h"
#include "store/line_list.h"
#include "store/settings.h"

namespace korvana {
namespace {

// Copies every file below `from` that `to` lacks, through the atomic save.
void copy_missing_files(const std::string& from, const std::string& to) {
    for (const std::string& relative : files_below(from, [](std::string_view) { return false; })) {
        const std::string target = to + with_native_separators(relative);
        if (file_exists(target))
            continue;
        make_folders(folder_of(target));
        save_file(target, read_file(from + with_native_separators(relative)));
    }
}

} // namespace

std::string program_folder_for(const std::string& exe_dir, const std::string& local_app_data) {
    if (local_app_data.empty() || file_exists(exe_dir + std::string(portable_marker_name)))
        return exe_dir;
    return with_final_separator(local_app_data) + "Korvana" + native_separator;
}

bool is_fresh_program_folder(const std::string& program_dir) {
    if (file_exists(program_dir + std::string(config_file_name)))
        return false;
    // A single working copy is enough to make the folder not fresh, so a first start cannot
    // replace it.
    for (const std::string_view name : working_copy_names)
        if (file_exists(program_dir + std::string(name)))
            return false;
    return true;
}

void take_over_shop(const std::string& program_dir, const std::string& data_dir) {
    // The resolved path serves the reading only; config.ini below gets data_dir as given, so a
    // relative name stays relative.
    const std::string data = data_folder_below_program(program_dir, data_dir);
    const auto folders = make_import_folders(data, data, program_dir);
    import_selection all;
    all.fill(true);
    const auto plan = read_import(folders, all);
    // The shop is source and target of this import at once. Comparing each path's folder with
    // program_dir leaves the shop's own files unwritten.
    for (const auto& step : plan.writes)
        for (const auto& write : step)
            if (folder_of(write.path) == program_dir) // the working copies only
                write.lines.save_lines(write.path);
    settings_file config(program_dir + std::string(config_file_name));
    config.write_path_setting(data_folder_setting.section, data_folder_setting.key, data_dir);
    write_new_folder_picture_settings(config);
}

void create_missing_working_copies(const std::string& program_dir) {
    for (const std::string_view name : working_copy_names)
        if (!file_exists(program_dir + std::string(name)))
            line_list().save_lines(program_dir + std::string(name));
}

std::optional<std::string> set_up_first_start(const std::string& program_dir,
                                              const std::string& template_shop) {
    // The copied shop goes into a subfolder and leaves the folder fresh, so a start broken off
    // while copying is repeated, keeping the files already there.
    if (!is_fresh_program_folder(program_dir) || !folder_exists(template_shop))
        return std::nullopt;
    const std::string shop = with_native_separators(std::string(demo_shop_folder));
    make_folders(program_dir + shop);
    copy_missing_files(template_shop, program_dir + shop);
    // Copying goes file by file, so a template without pictures would not bring this folder along.
    make_folders(program_dir + shop + with_native_separators("data/img/"));
    take_over_shop(program_dir, shop + with_native_separators("data/"));
    create_missing_working_copies(program_dir);
    return program_dir + shop;
}

std::string first_start_message(const std::string& program_dir, const std::string& shop) {
    return "Willkommen! Das Programm ist jetzt eingerichtet und arbeitet mit einem Demo-Shop "
           "in\r" +
           shop + "\r\rIhre Einstellungen, Arbeitskopien und Sicherungen liegen in\r" +
           program_dir +
           "\r\rIhren eigenen Shop wählen Sie auf der Seite \"Optionen\" mit "
           "\"Verzeichnis wählen...\".";
}

} // namespace korvana
