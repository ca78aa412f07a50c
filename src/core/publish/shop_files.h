#pragma once
// Which files belong to the published shop: everything below the shop root
// except hidden files and folders (the saves' temporary files among them),
// links, and the program folder with all below it when it lies inside the
// shop; when the program folder is the shop root itself, its own files.

#include "store/files.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvana {

struct shop_file {
    std::string path; // below the shop root, "/" between the parts
    std::uint64_t size = 0;
    std::string sha256;
    file_stamp stamp{}; // as the file was found before it was read
};

// Whether a path below the shop root is published; `program_part` is the
// program folder's path below the shop root ("" when it is the shop root,
// not used when `program_inside` is false).
bool is_published_path(std::string_view path, bool program_inside, std::string_view program_part);

// The shop's published files by their paths (sorted) with their stamps.
// Both folders end with a separator.
std::vector<stamped_file> published_files(const std::string& shop_root,
                                          const std::string& program_dir);

// The same paths without their stamps: nothing but the folders is read.
std::vector<std::string> published_paths(const std::string& shop_root,
                                         const std::string& program_dir);

// The shop's files, each read and hashed, sorted by path. Both folders end
// with a separator.
std::vector<shop_file> read_shop_files(const std::string& shop_root,
                                       const std::string& program_dir);
// The hash of a published file found unchanged since it was last read, if any.
using kept_hash = std::function<std::optional<std::string_view>(const stamped_file&)>;
// The same of the published files found already; a file whose hash `kept`
// gives is not read.
std::vector<shop_file> read_shop_files(const std::string& shop_root,
                                       std::vector<stamped_file> published, const kept_hash& kept);

// The local path of a shop file.
std::string local_path_of(const std::string& shop_root, std::string_view path);

} // namespace korvana
