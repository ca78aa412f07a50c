#pragma once
// The one crossing between the program's path text and std::filesystem::path.
// Path text is UTF-8 on every platform. On Windows it becomes UTF-16 for the
// wide file functions here, never through the runtime's narrow conversion
// (the ANSI code page, which cannot hold every name), so that every
// character reaches the file name it stands for.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace korvana {

std::filesystem::path native_path(std::string_view path);

// The path text of a file-system path; nullopt for a name that is no valid
// Unicode (a lone surrogate, on Windows only).
std::optional<std::string> path_text(const std::filesystem::path& path);

} // namespace korvana
