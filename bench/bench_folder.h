#pragma once
// A fresh temporary folder for a benchmark's files, made portably (Windows
// has no mkdtemp), files written into it (whole, or as generated lines), and
// a program folder with a shop beside it.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

// A file holding exactly `bytes`.
inline void write_file(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file of `count` lines `line(i)`, each ended by CR LF, written in pieces so
// that the writer stays small.
template <class make_line>
void write_lines(const std::filesystem::path& path, int count, make_line line) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::string piece;
    for (int i = 0; i < count; ++i) {
        piece += line(i) + "\r\n";
        if (piece.size() > (1 << 20) || i + 1 == count) {
            out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
            piece.clear();
        }
    }
}

// A program folder and the shop's data folder beside it, in a fresh folder
// that goes at the end: the texts empty and config.ini pointing at the shop;
// the lists are the benchmark's own.
struct bench_shop {
    std::filesystem::path root;
    std::string program_dir, data_dir;

    explicit bench_shop(std::string_view prefix) : root(new_temp_folder(prefix)) {
        std::filesystem::create_directories(root / "program");
        std::filesystem::create_directories(root / "shop" / "data");
        program_dir = (root / "program").string() + "/";
        data_dir = (root / "shop" / "data").string() + "/";
        for (const char* name :
             {"welcome", "agb", "impressum", "kontakt", "versand", "widerruf", "wir"})
            write_file(program_dir + name + ".dat", "");
        write_file(data_dir + "welcome.js", "");
        write_file(program_dir + "config.ini",
                   "[options]\r\ndir=" + data_dir + "\r\n[image]\r\nwidth=200\r\nheight=150\r\n");
    }
    ~bench_shop() {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    bench_shop(const bench_shop&) = delete;
    bench_shop& operator=(const bench_shop&) = delete;
};

} // namespace korvana::bench
