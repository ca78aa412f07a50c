#pragma once
// What a restore undoes beyond the files of its set, for its question: the
// later saves of the same files, and products whose category is gone once the
// set's lists stand beside the current ones. Computed from the sets and the
// working copies; nothing is written.

#include "store/backup_sets.h"

#include <string>
#include <vector>

namespace korvana {

// The sentences (UTF-8), each one line, none when the restore undoes nothing
// but its own save:
//   "Danach wurden die Produkte noch 2-mal gespeichert; diese Änderungen
//    gehen verloren."
//   "4 Produkte verweisen danach auf die Kategorie 6, die es nicht mehr gibt."
// A product counts only where the restore breaks its reference: a category
// already missing before counts with the products it adds.
std::vector<std::string> restore_effects(const backup_places& places,
                                         const std::string& folder_name);

} // namespace korvana
