#pragma once
// The picture file of a product: data folder + "/img/" + number + ".jpg".

#include <string>
#include <string_view>

namespace korvana {

// Whether a product number can name its picture file inside the picture
// folder, as Windows allows file names: not empty, not ending in a dot or a
// blank (so neither "." nor ".."), none of the characters < > : " / \ | ? *
// and no control character, and not a device name (CON, PRN, AUX, NUL,
// COM1-COM9, LPT1-LPT9, with or without an extension, in any letter case).
bool names_picture_file(std::string_view number);

// The folder of the picture files: data folder + "/img/".
std::string picture_folder(const std::string& data_dir);

// The path of the picture file; the number (code-page text) is converted to
// the file-name encoding.
std::string picture_file_path(const std::string& data_dir, std::string_view number);

} // namespace korvana
