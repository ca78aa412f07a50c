#pragma once
// What saves cut short by a crash leave behind, dealt with at start-up.

#include <string>
#include <vector>

namespace korvana {

// Rolls back every save whose set is still marked "begonnen", newest first,
// so that the shop and the working copies are again those of the save before
// it (roll_back_backup_set); then removes the sets without a list that are
// older than the newest finished set. Gives the rolled-back sets' folder
// names. A set that cannot be rolled back throws its error, naming the file,
// and stays for the next start; an empty data folder setting leaves the shop
// side alone.
std::vector<std::string> recover_interrupted_saves(const std::string& program_dir,
                                                   const std::string& data_dir);

// Removes the temporary files of saves from the program folder, the shop's
// root, the data folder and its picture folder; an empty data folder setting
// leaves the shop side alone.
void remove_stale_saves(const std::string& program_dir, const std::string& data_dir);

} // namespace korvana
