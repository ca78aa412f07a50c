#pragma once
// File helpers of the tests, independent of the code under test but for the
// one conversion of path text into file-system paths.

#include "store/native_path.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace korvana::test {

inline void write_bytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(native_path(path), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string read_bytes(const std::string& path) {
    std::ifstream in(native_path(path), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The bytes of a file as a test compares them: in the shop file states
// (shopdateien.txt) each time of change, which differs from run to run, is
// given as "*".
inline std::string comparable_bytes(const std::string& path, std::string bytes) {
    if (!path.ends_with("shopdateien.txt"))
        return bytes;
    std::string out;
    std::size_t at = 0;
    for (bool first = true; at < bytes.size(); first = false) {
        std::size_t end = bytes.find('\n', at);
        end = end == std::string::npos ? bytes.size() : end + 1;
        std::string line = bytes.substr(at, end - at);
        at = end;
        const std::size_t one = line.find(' ');
        const std::size_t two = one == std::string::npos ? one : line.find(' ', one + 1);
        const std::size_t three = two == std::string::npos ? two : line.find(' ', two + 1);
        if (!first && three != std::string::npos)
            line.replace(two + 1, three - two - 1, "*");
        out += line;
    }
    return out;
}

// Every file below a folder by its path relative to it ("/" between folders),
// with its bytes.
inline std::map<std::string, std::string> files_below(const std::string& folder) {
    std::map<std::string, std::string> files;
    const std::filesystem::path root = native_path(folder);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file())
            continue;
        std::string name;
        for (const auto& part : std::filesystem::relative(entry.path(), root))
            name += (name.empty() ? "" : "/") + path_text(part).value();
        files[name] = read_bytes(path_text(entry.path()).value());
    }
    return files;
}

// Copies everything below the folder `from` into the folder `to`, which may
// exist; either may end with a separator. Entry by entry: MinGW's
// filesystem::copy of a folder into an existing one copies nothing or fails.
inline void copy_tree(const std::string& from, const std::string& to) {
    const std::filesystem::path target = native_path(to);
    std::filesystem::create_directories(target);
    for (const auto& entry : std::filesystem::directory_iterator(native_path(from)))
        std::filesystem::copy(entry.path(), target / entry.path().filename(),
                              std::filesystem::copy_options::recursive);
}

#ifndef _WIN32
constexpr uid_t nobody = 65534;

// Gives the path to the user `as_other_user` runs as, when that is another one.
inline void hand_over(const std::string& path) {
    if (::geteuid() == 0 && ::chown(path.c_str(), nobody, nobody) != 0)
        throw std::runtime_error("chown failed: " + path);
}

// Runs `body` in a child process and gives its exit code. Under root the child
// drops to an unprivileged user first, so that file permissions bind it: a
// file nobody may read stays unreadable also when the tests run as root.
inline int as_other_user(const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(nobody) != 0 || ::setuid(nobody) != 0))
            ::_exit(100);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 101;
}
#endif

} // namespace korvana::test
