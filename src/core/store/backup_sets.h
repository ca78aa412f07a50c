#pragma once
// The backup sets in the program folder: every save first keeps each file it
// replaces or removes in a set of its own,
//   Sicherungen/JJJJ-MM-TT_hh-mm-ss/<path relative to the shop root>
//   Sicherungen/JJJJ-MM-TT_hh-mm-ss/Programm/<working copy>
// with a list of the set's files in Sicherung.txt. A second set within the
// same second gets "_2", "_3", ... after its name. Only the newest sets are
// kept.

#include <cstddef>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace korvana {

inline constexpr std::string_view backup_folder_name = "Sicherungen";
inline constexpr std::string_view program_part_name = "Programm";
inline constexpr std::string_view backup_list_name = "Sicherung.txt";
inline constexpr std::size_t kept_backup_sets = 30;

// Where the files of a save live: the program folder and the shop root, each
// with a final separator (the shop root may be empty).
struct backup_places {
    std::string program_dir;
    std::string shop_root;
};

// The places of the saves of a shop: its root is the data folder's parent.
backup_places places_of_shop(const std::string& data_dir, const std::string& program_dir);

// program_dir + "Sicherungen" + separator.
std::string backup_root(const std::string& program_dir);

// "2026-12-23_21-30-05": the local time of `when`.
std::string backup_set_name(std::time_t when);

// Whether a folder name is one of a backup set (the form above).
bool is_backup_set_name(std::string_view name);

// The names of the existing sets, oldest first.
std::vector<std::string> backup_set_names(const std::string& program_dir);

// The name a file has inside a set: its path below the program folder after
// "Programm/", or its path below the shop root; folders separated by "/", a
// doubled separator taken as one. A file in neither keeps only its name.
std::string name_in_backup(const backup_places& places, const std::string& path);

// Removes the oldest sets until at most `kept` remain; a set that cannot be
// removed is left.
void prune_backup_sets(const std::string& program_dir, std::size_t kept = kept_backup_sets);

} // namespace korvana
