#pragma once
// The backup sets in the program folder: every save first keeps each file it
// replaces or removes in a set of its own,
//   Sicherungen/JJJJ-MM-TT_hh-mm-ss/<path relative to the shop root>
//   Sicherungen/JJJJ-MM-TT_hh-mm-ss/Programm/<working copy>
// with a list of the set's files in Sicherung.txt: the save's kind, one line
// per file, then "begonnen" while the save puts its files in place and
// "fertig" once it is done. A second set within the same second gets "_2",
// "_3", ... after its name. Only the newest finished sets are kept, 30 at
// most and within 2 GB together. Where the shop and the program folder share
// a file system a set's files are hard links to the replaced files (the save
// renames the new file over the name, so the old bytes stay the set's alone).

#include "store/files.h"

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace korvana {

inline constexpr std::string_view backup_folder_name = "Sicherungen";
inline constexpr std::string_view program_part_name = "Programm";
inline constexpr std::string_view backup_list_name = "Sicherung.txt";
inline constexpr std::size_t kept_backup_sets = 30;
inline constexpr std::string_view begun_mark = "begonnen";
inline constexpr std::string_view finished_mark = "fertig";

// How far the save of a set came: its list ends with "fertig" (or, written
// by an older program, with no mark at all), with "begonnen" (the save was
// cut short while putting its files in place), or the set has no list (cut
// short while keeping its files, or damaged).
enum class set_state { finished, begun, unlisted };

// The state the bytes of a list give.
set_state backup_list_state(std::string_view list);
set_state backup_set_state(const std::string& program_dir, const std::string& name);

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

// What the copy of the file listed as `name` in set `set_name` is, checked
// through the set's folders without following a link (see plain_file_below).
plain_file backup_copy_kind(const std::string& program_dir, std::string_view set_name,
                            std::string_view name);

// The names of the finished sets, oldest first.
std::vector<std::string> finished_backup_set_names(const std::string& program_dir);

// All sets together take at most this many bytes, but the newest finished
// sets stay whatever their size.
inline constexpr std::uint64_t backup_sets_budget = std::uint64_t{2} << 30; // 2 GB
inline constexpr std::size_t always_kept_backup_sets = 3;

// The bytes of the files in a set (its list included).
std::uint64_t backup_set_size(const std::string& program_dir, const std::string& name);

// Removes the oldest finished sets until at most `kept` remain, then further
// oldest ones while all sets together (of every state) take more than
// `budget` bytes and more than `always_kept` finished sets remain; a set that
// cannot be removed is left. Sets of other states are neither counted nor
// removed here.
void prune_backup_sets(const std::string& program_dir, std::size_t kept = kept_backup_sets,
                       std::uint64_t budget = backup_sets_budget,
                       std::size_t always_kept = always_kept_backup_sets);

// The same with the default limits, in a thread of its own while the caller
// goes on (each set dropped loses its list before its folder goes); listing
// or pruning the sets waits for it.
void prune_backup_sets_aside(const std::string& program_dir);

// Removes the sets without a list that are older than the newest finished
// set: the remains of saves cut short before they replaced anything.
void remove_unlisted_sets(const std::string& program_dir);

// Removes a set: its list first, so that a removal cut short leaves a set
// without a list, never a list without its files.
bool remove_backup_set(const std::string& program_dir, const std::string& name);

} // namespace korvana
