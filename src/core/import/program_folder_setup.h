#pragma once
// The preparation of a program folder: its working copies and config.ini
// taken from a shop, at the program's first start from the bundled demo shop
// and by the tool that prepares program folders.

#include <optional>
#include <string>
#include <string_view>

namespace korvana {

// The bundled demo shop, below the program file's folder, and the folder a
// first start copies it to, below the program folder.
inline constexpr std::string_view bundled_demo_shop_folder = "Vorlage/demo-shop/";
inline constexpr std::string_view demo_shop_folder = "demo-shop/";

// The file that makes the program portable: beside the program file, it
// keeps the program folder there.
inline constexpr std::string_view portable_marker_name = "portabel.txt";

// The program folder, where config.ini, the working copies, the backups and
// the publishing files live: the program file's folder `exe_dir` when
// portabel.txt lies in it or the system has no per-user folder for programs'
// data (an empty `local_app_data`, as on Linux); else the folder Korvana in
// that per-user folder (%LOCALAPPDATA% on Windows), and the program file's
// folder is only read.
std::string program_folder_for(const std::string& exe_dir, const std::string& local_app_data);

// Neither config.ini nor a working copy is there yet.
bool is_fresh_program_folder(const std::string& program_dir);

// Takes over the shop of `data_dir`, a data folder as config.ini names it
// (whole, or relative to the program folder): the working copies the import
// makes from it, and config.ini naming it with the picture settings of a new
// program folder. The shop's own files stay as they are.
void take_over_shop(const std::string& program_dir, const std::string& data_dir);

// Creates every working copy still missing, empty.
void create_missing_working_copies(const std::string& program_dir);

// The first start, in a fresh program folder and with the bundled demo shop
// at `template_shop`: the demo shop is copied into the program folder's
// demo-shop folder (a file already there is kept) and taken over, with the
// data folder relative to the program folder; then the missing working
// copies are created. Gives the demo shop's folder; nullopt, touching
// nothing, in a folder that is not fresh or without the demo shop.
std::optional<std::string> set_up_first_start(const std::string& program_dir,
                                              const std::string& template_shop);

// What the first start tells the user.
std::string first_start_message(const std::string& program_dir, const std::string& shop);

} // namespace korvana
