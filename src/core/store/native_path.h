#pragma once
// The one crossing between the program's path text and std::filesystem::path.
// Path text is bytes in the file-name encoding: UTF-8 on Linux, the
// Windows-1252 code page on Windows. On Windows the bytes become UTF-16
// through the code page's table, never through the runtime's narrow
// conversion (which reads 0x80-0x9F as Latin-1), so that every byte reaches
// the file name it stands for.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace korvana {

std::filesystem::path native_path(std::string_view path);

// The path text of a file-system path; nullopt for a name the code page
// cannot hold (on Windows only).
std::optional<std::string> path_text(const std::filesystem::path& path);

} // namespace korvana
