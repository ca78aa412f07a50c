#pragma once
// Reading the backup sets back and putting a set's files in place again. The
// restore is itself one save: what it replaces goes into a new set, so a
// restore can be undone by restoring that set.

#include "store/backup_sets.h"

#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace korvana {

// What a save did to a file, as Sicherung.txt lists it.
enum class backup_change {
    replaced, // "ersetzt": the old file is in the set
    removed,  // "entfernt": the removed file is in the set
    created,  // "neu": the save created the file; a restore removes it
};

struct backup_entry {
    backup_change change;
    std::string name; // "/"-separated, below the shop root or "Programm/..."
};

struct backup_set {
    std::string folder_name; // "2026-12-23_21-30-05" or with "_2", ...
    // The save's kind from the list's first line; empty without a readable list.
    std::string kind;
    bool listed = false; // Sicherung.txt was read
    set_state state = set_state::unlisted;
    // The list's entries; without a list, every plain file found in the set
    // (links neither followed nor listed) as replaced.
    std::vector<backup_entry> entries;
};

// Whether a name from a set is one a save of the program writes.
using saved_name_rule = std::function<bool(std::string_view name)>;

// The kind of the restore's own save and of its backup set.
inline constexpr std::string_view restore_kind = "Wiederherstellung";

// "23.12.2026 21:30:05" from a set's folder name; a counter after the
// seconds is left out.
std::string backup_set_date(std::string_view folder_name);

// One set of the program folder.
backup_set read_backup_set(const std::string& program_dir, const std::string& folder_name);

// The finished sets of the program folder, newest first: the ones a restore
// offers.
std::vector<backup_set> read_backup_sets(const std::string& program_dir);

// Where a name from a set belongs: the program folder + the rest for
// "Programm/...", else the shop root + the name. A name that is empty,
// absolute, or holds "..", "." or an empty folder gives a format error: it
// must not reach outside the two folders.
std::string restore_target(const backup_places& places, std::string_view name);

// Puts the set's files back as one save_batch of the kind "Wiederherstellung"
// and removes the files the set's save created. Every name is checked first
// (restore_target, and `saved` must know it), each listed once (a line
// repeated counts once, a name listed with two changes refuses the set), and
// every file of the set must be a plain file reached through plain folders
// of the program folder (no link, no device) and readable; so a damaged or
// planted set is refused, naming the file, before anything is written. Gives
// the new set with what the restore replaced, or "" when it replaced nothing.
std::string restore_backup_set(const backup_places& places, const std::string& folder_name,
                               const saved_name_rule& saved, std::time_t when = std::time(nullptr));

// Rolls back the save of a set marked "begonnen": every file it lists gets
// its old bytes back from the set, each file it created is removed, each
// with the atomic save, and then the set is removed. The set is checked as a
// restore checks it before anything is written. A roll-back cut short leaves
// the set marked, so that it runs again; a failure names the file and leaves
// the set.
void roll_back_backup_set(const backup_places& places, const std::string& folder_name,
                          const saved_name_rule& saved);

} // namespace korvana
