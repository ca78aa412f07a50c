#pragma once
// Helpers of the shop-file tests: subfolders of a temporary folder, raw file
// writes and a text that tests the script escapes.

#include "temp_folder.h"

#include "store/native_path.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace korvana::test {

// A subfolder (created with its parents), with a final separator.
inline std::string make_folder(const temp_folder& temp, const std::string& name) {
    std::filesystem::create_directories(native_path(temp.file(name)));
    return temp.file(name) + "/";
}

// Writes the bytes as they are (not through the program's save).
inline void put_file(const std::string& path, std::string_view bytes) {
    std::ofstream out(native_path(path), std::ios::binary | std::ios::trunc);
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

} // namespace korvana::test
