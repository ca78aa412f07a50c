#pragma once
// The temporary files an interrupted save leaves behind, removed at start-up.

#include <string>

namespace korvana {

// Removes them from the program folder, the data folder and its picture
// folder; an empty data folder setting leaves the data side alone.
void remove_stale_saves(const std::string& program_dir, const std::string& data_dir);

} // namespace korvana
