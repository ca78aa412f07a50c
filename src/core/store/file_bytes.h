#pragma once
// A whole file read into a buffer of its own that nothing fills beforehand; a
// large file is read in several parts at once, each by a read at its offset.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace korvana {

struct file_bytes {
    std::unique_ptr<char[]> data;
    std::size_t size = 0;

    std::string_view view() const { return {data.get(), size}; }
};

// All bytes of a file, as read_file gives them; file_open_error when it is
// missing, a folder or unreadable. A file that grows or shrinks meanwhile is
// read on until its end.
file_bytes read_file_bytes(const std::string& path);

} // namespace korvana
