// Prepares a program folder: on a fresh folder and with a shop's data folder
// given, the working copies are taken from that shop (through the program's
// own import) and config.ini names its data folder with pictures of 300 x 300,
// reduced smoothly; then every working copy still missing is created empty.
// Nothing existing is overwritten.
//
//   prepare_program_folder <program folder> [<shop data folder>]

#include "import/import_plan.h"
#include "import/import_steps.h"
#include "shop/program_files.h"
#include "store/error.h"
#include "store/files.h"
#include "store/line_list.h"
#include "store/settings.h"

#include <array>
#include <cstdio>
#include <string>

namespace {

using namespace korvana;

bool is_fresh(const std::string& program_dir) {
    if (file_exists(program_dir + std::string(config_file_name)))
        return false;
    for (const std::string_view name : working_copy_names)
        if (file_exists(program_dir + std::string(name)))
            return false;
    return true;
}

// Writes the working copies the import makes from the shop; the shop's own
// files stay as they are.
void take_over_shop(const std::string& program_dir, const std::string& data_dir) {
    const auto folders = make_import_folders(data_dir, data_dir, program_dir);
    import_selection all;
    all.fill(true);
    const auto plan = read_import(folders, all);
    for (const auto& step : plan.writes)
        for (const auto& write : step)
            if (write.path.rfind(program_dir, 0) == 0)
                write.lines.save_lines(write.path);
    settings_file config(program_dir + std::string(config_file_name));
    config.write_setting(data_folder_setting.section, data_folder_setting.key, data_dir);
    write_new_folder_picture_settings(config);
}

void create_missing_working_copies(const std::string& program_dir) {
    for (const std::string_view name : working_copy_names)
        if (!file_exists(program_dir + std::string(name)))
            line_list().save_lines(program_dir + std::string(name));
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s <program folder> [<shop data folder>]\n", argv[0]);
        return 2;
    }
    try {
        const std::string program_dir = with_final_separator(argv[1]);
        if (argc == 3 && is_fresh(program_dir))
            take_over_shop(program_dir, with_final_separator(argv[2]));
        create_missing_working_copies(program_dir);
    } catch (const korvana::error& e) {
        std::fprintf(stderr, "%s\n", korvana::console_text(e.what()).c_str());
        return 1;
    }
    return 0;
}
