#pragma once
// One running program per program folder: the lock file "korvana.lock" in
// the folder, held open and locked by the running program. The system
// releases the lock whenever the program ends, a crash included, so no stale
// lock is ever left; the file itself may stay.

#include <string>

namespace korvana {

inline constexpr const char* program_lock_name = "korvana.lock";
inline constexpr const char* already_running_message =
    "Das Programm läuft schon mit diesem Programmordner.";

enum class lock_result {
    taken,     // this program holds the folder now
    held,      // another running program holds it
    not_taken, // the lock file cannot be made (a read-only folder): none holds it
};

// Takes the folder's lock for the rest of the process (or until
// release_program_lock). A second take in the same process gives taken.
lock_result take_program_lock(const std::string& program_dir);

// Gives the lock up, so that a program started anew on the folder gets it.
void release_program_lock();

// The name a program folder's running program is reached by, e.g. to bring
// its window to the front: the same for every start on the folder, another
// for another folder.
std::string program_instance_name(const std::string& program_dir);

} // namespace korvana
