#pragma once
// What the harnesses share: taking small numbers off the front of an input,
// a scratch folder per process, plain file writes for the inputs, and the
// check that ends the run when an invariant breaks.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

namespace korvana::test {

// The input as bytes; numbers are taken from the front, the rest stays.
class fuzz_input {
public:
    fuzz_input(const std::uint8_t* data, std::size_t size)
        : rest_(reinterpret_cast<const char*>(data), size) {}

    // A number in [low, high] from the next two bytes (low when none are left).
    int number(int low, int high) {
        unsigned value = 0;
        for (int i = 0; i < 2 && !rest_.empty(); ++i) {
            value = value << 8 | static_cast<unsigned char>(rest_.front());
            rest_.remove_prefix(1);
        }
        return low + static_cast<int>(value % static_cast<unsigned>(high - low + 1));
    }
    std::string_view rest() const { return rest_; }

private:
    std::string_view rest_;
};

// Ends the run with a report when an invariant does not hold.
inline void expect(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

// The parts of `bytes` between the separators, at most `count` (the last
// takes the rest).
inline std::vector<std::string_view> split_parts(std::string_view bytes, std::string_view separator,
                                                 std::size_t count) {
    std::vector<std::string_view> parts;
    while (parts.size() + 1 < count) {
        const auto at = bytes.find(separator);
        if (at == std::string_view::npos)
            break;
        parts.push_back(bytes.substr(0, at));
        bytes.remove_prefix(at + separator.size());
    }
    parts.push_back(bytes);
    return parts;
}

// An empty folder of this process, emptied again on every call; with a final
// separator.
inline std::string scratch_folder() {
    namespace fs = std::filesystem;
    static const fs::path folder =
        fs::temp_directory_path() / ("korvana-fuzz-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder.string() + "/";
}

// The input's bytes as a file, written directly: the harness feeds the
// readers, the saves are not under test here.
inline void write_input_file(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    expect(static_cast<bool>(out), "the input file could be written");
}

} // namespace korvana::test
