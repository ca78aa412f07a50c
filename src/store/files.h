#pragma once
// File access of the core: whole-file read, the one atomic save, file tests.
// The platform differences live in files.cpp only.

#include <string>
#include <string_view>

namespace korvana {

// All bytes of a file; file_open_error when it is missing, a folder or
// unreadable.
std::string read_file(const std::string& path);

// Replaces the file with `bytes` atomically: the bytes go to a temporary file
// beside the target, which is then renamed over it. On any failure the old
// file stays whole. A missing folder, a read-only target or a folder at the
// path give file_create_error; a failed write gives write_error.
void save_file(const std::string& path, std::string_view bytes);

// True when save_file can be expected to replace or create the file: its
// folder exists, and the path names no folder and no read-only file.
bool can_replace(const std::string& path);

// True when the path names an existing file (not a folder).
bool file_exists(const std::string& path);
bool folder_exists(const std::string& path);

// The parent of a folder given with or without a final separator, ending with
// the separator the folder uses ("/srv/shop/data/" gives "/srv/shop/"). A root
// ("/", "C:\") is its own parent; a bare name without any separator gives "".
std::string parent_folder(std::string_view folder);

// The folder of a path, up to and including its last separator.
std::string folder_of(std::string_view path);

} // namespace korvana
