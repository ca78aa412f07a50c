#pragma once
// Helpers of the shop-file tests: a temporary folder, raw file writes and
// texts that test the script escapes.

#include "store/files.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

namespace korvana::testing {

class temp_folder {
public:
    temp_folder() {
        std::random_device random;
        const auto base = std::filesystem::temp_directory_path();
        do
            root_ = base / ("korvana-test-" + std::to_string(random()));
        while (!std::filesystem::create_directory(root_));
    }
    ~temp_folder() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    temp_folder(const temp_folder&) = delete;
    temp_folder& operator=(const temp_folder&) = delete;

    // The folder's path with a final separator.
    std::string path() const { return (root_ / "").string(); }
    // A subfolder (created), with a final separator.
    std::string folder(std::string_view name) const {
        std::filesystem::create_directories(root_ / name);
        return (root_ / name / "").string();
    }

private:
    std::filesystem::path root_;
};

// Writes the bytes as they are (not through the program's save).
inline void put_file(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Every byte a line can hold: 1 to 255 without CR and LF.
inline std::string every_line_byte() {
    std::string text;
    for (int c = 1; c < 256; ++c)
        if (c != '\r' && c != '\n')
            text += static_cast<char>(c);
    return text;
}

} // namespace korvana::testing
