#pragma once
// A fresh temporary folder for a benchmark's files, made portably (Windows
// has no mkdtemp).

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

namespace korvana::bench {

// A new folder below the system's temporary folder, its name starting with
// `prefix`; ends the program when none can be made.
inline std::filesystem::path new_temp_folder(std::string_view prefix) {
    std::mt19937_64 random(std::random_device{}());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                             (std::string(prefix) + std::to_string(random()));
        std::error_code ec;
        if (std::filesystem::create_directory(folder, ec))
            return folder;
    }
    std::fprintf(stderr, "no temporary folder could be made\n");
    std::exit(1);
}

} // namespace korvana::bench
