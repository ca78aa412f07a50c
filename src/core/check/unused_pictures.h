#pragma once
// Pictures no product uses, moved out of the shop into a backup set, as
// every removal of the program is (UTF-8 texts).

#include <string>
#include <vector>

namespace korvana {

// The question before `count` pictures are moved.
std::string unused_pictures_question(std::size_t count);

// Removes the files (paths below the shop root, "/" between the parts) in one
// save named "Bilder ohne Produkt", whose backup set keeps them. Gives the
// set's folder.
std::string move_unused_pictures(const std::string& data_dir, const std::string& program_dir,
                                 const std::vector<std::string>& paths);

} // namespace korvana
