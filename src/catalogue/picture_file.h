#pragma once
// The picture file of a product: data folder + "/img/" + number + ".jpg".

#include <string>
#include <string_view>

namespace korvana {

// Whether a product number can name its picture file inside the picture
// folder: not empty, not "." or "..", and without "/", "\", ":" or a control
// character.
bool names_picture_file(std::string_view number);

// The path of the picture file; the number (code-page text) is converted to
// the file-name encoding.
std::string picture_file_path(const std::string& data_dir, std::string_view number);

} // namespace korvana
