#include "pictures/picture_file.h"

#include "store/codec.h"
#include "store/text_rules.h"

#include <algorithm>
#include <array>

namespace korvana {
namespace {

bool refused_in_file_name(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F ||
           std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos;
}

// CON, PRN, AUX, NUL, COM1-COM9 and LPT1-LPT9 in lower case; Windows also
// takes the code page's superscript digits 1, 2, 3 for digits there.
bool is_device_name(std::string_view folded) {
    static constexpr std::array<std::string_view, 4> plain = {"con", "prn", "aux", "nul"};
    if (std::find(plain.begin(), plain.end(), folded) != plain.end())
        return true;
    if (folded.size() != 4 || (folded.substr(0, 3) != "com" && folded.substr(0, 3) != "lpt"))
        return false;
    const char digit = folded[3];
    return (digit >= '1' && digit <= '9') || digit == '\xB9' || digit == '\xB2' || digit == '\xB3';
}

// Windows takes the name before the first dot, without trailing blanks, for
// a device, so "nul.txt" and "com1 .x" are devices too.
bool names_device(std::string_view number) {
    std::string_view base = number.substr(0, number.find('.'));
    while (!base.empty() && base.back() == ' ')
        base.remove_suffix(1);
    return is_device_name(fold_case(base));
}

} // namespace

bool names_picture_file(std::string_view number) {
    if (number.empty() || number.back() == '.' || number.back() == ' ')
        return false;
    return std::none_of(number.begin(), number.end(), refused_in_file_name) &&
           !names_device(number);
}

std::string picture_folder(const std::string& data_dir) {
    return data_dir + "/img/";
}

std::string picture_file_path(const std::string& data_dir, std::string_view number) {
    return picture_folder(data_dir) + text_to_path(number) + ".jpg";
}

} // namespace korvana
