#pragma once
// A backup set in words for the restore window: "Produkte, 3 Bilder",
// "Kategorien", "AGB", "Import: 10 Dateien".

#include "store/backup_restore.h"

#include <string>

namespace korvana {

// UTF-8. A text's set is named after its text (by the shop file it holds), a
// products set counts its pictures, an import or a restore its files (the
// import those of the shop); a set without a readable list counts what it holds.
std::string backup_set_description(const backup_set& set);

// One line of the window: "23.12.2026 21:30:05  Produkte, 3 Bilder".
std::string backup_set_line(const backup_set& set);

} // namespace korvana
