/*
 * Decides whether a product number can serve as a file name and builds the picture's path from it.
 */
#include "catalogue/picture_file.h"

#include "store/codec.h"

#include <algorithm>

namespace korvana {

bool names_picture_file(std::string_view number) {
    if (number.empty() || number == "." || number == "..")
        return false;
    return std::none_of(number.begin(), number.end(), [](char c) {
        // Where char is signed, 0xFC would be negative and count as a control character without
        // this cast.
        const auto byte = static_cast<unsigned char>(c);
        return c == '/' || c == '\\' || c == ':' || byte < 0x20 || byte == 0x7F;
    });
}

std::string picture_file_path(const std::string& data_dir, std::string_view number) {
    return data_dir + "/img/" + text_to_path(number) + ".jpg";
}

} // namespace korvana
