#pragma once
// A fresh temporary folder, removed with everything in it at the end of a test.

#include <filesystem>
#include <string>

namespace korvana::test {

class temp_folder {
public:
    temp_folder();
    ~temp_folder();
    temp_folder(const temp_folder&) = delete;
    temp_folder& operator=(const temp_folder&) = delete;

    // The folder's path with a final separator.
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + name; }

private:
    std::string path_;
};

} // namespace korvana::test
