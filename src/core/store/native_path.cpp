/*
 * Converts between UTF-8 text and file-system paths, through UTF-16 on Windows and with the bytes
 * unchanged elsewhere.
 */
#include "store/native_path.h"

#include "store/codec.h"

namespace korvana {

#ifdef _WIN32

std::filesystem::path native_path(std::string_view path) {
    const std::u16string wide = utf8_to_utf16(path);
    // wchar_t has 16 bits on Windows, so each unit carries over as it is.
    return std::filesystem::path(std::wstring(wide.begin(), wide.end()));
}

std::optional<std::string> path_text(const std::filesystem::path& path) {
    const std::wstring& wide = path.native();
    return utf16_to_utf8(std::u16string(wide.begin(), wide.end()));
}

#else

std::filesystem::path native_path(std::string_view path) {
    return std::filesystem::path(path);
}

std::optional<std::string> path_text(const std::filesystem::path& path) {
    return path.native();
}

#endif

} // namespace korvana
