// Prepares a program folder as the program's first start does: on a fresh
// folder and with a shop's data folder given (whole, or relative to the
// program folder), the working copies are taken from that shop and config.ini
// names it; then every working copy still missing is created empty. Nothing
// existing is overwritten.
//
//   prepare_program_folder <program folder> [<shop data folder>]

#include "import/program_folder_setup.h"
#include "store/command_line.h"
#include "store/console_output.h"
#include "store/error.h"
#include "store/files.h"

#include <string>
#include <vector>

using namespace korvana;

int main(int argc, char** argv) {
    const std::vector<std::string> args = command_line_arguments(argc, argv);
    if (args.empty() || args.size() > 2) {
        print_line(console_stream::errors,
                   "usage: prepare_program_folder <program folder> [<shop data folder>]");
        return 2;
    }
    try {
        const std::string program_dir = with_final_separator(args[0]);
        if (args.size() == 2 && is_fresh_program_folder(program_dir))
            take_over_shop(program_dir, with_final_separator(args[1]));
        create_missing_working_copies(program_dir);
    } catch (const korvana::error& e) {
        print_line(console_stream::errors, console_text(e.what()));
        return 1;
    }
    return 0;
}
