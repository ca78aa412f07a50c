/*
 * Reads whole files, replaces them atomically and takes paths apart. A save first resolves a
 * symbolic link, then writes a temporary file beside the target and renames it over the target, so
 * a reader sees either the old bytes or the new ones. Each platform has its own replace_file, with
 * the same split of errors: file_create_error when the target cannot be made or replaced,
 * write_error when the bytes cannot be written. The path helpers work on text alone and never
 * touch the disk.
 */
#include "store/files.h"

#include "store/error.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace korvana {
namespace fs = std::filesystem;

namespace {

bool is_separator(char c) {
#ifdef _WIN32
    return c == '\\' || c == '/';
#else
    return c == '/';
#endif
}

// Counts one above the index, so the unsigned counter ends at 0 instead of wrapping round.
std::size_t last_separator(std::string_view path) {
    for (std::size_t i = path.size(); i > 0; --i)
        if (is_separator(path[i - 1]))
            return i - 1;
    return std::string_view::npos;
}

bool is_root(std::string_view folder) {
    if (folder.size() == 1 && is_separator(folder[0]))
        return true;
#ifdef _WIN32
    return folder.size() == 3 && folder[1] == ':' && is_separator(folder[2]);
#else
    return false;
#endif
}

// The file a save replaces: a link is followed, so the link itself stays.
std::string resolved_target(const std::string& path) {
    std::error_code ec;
    if (fs::is_symlink(fs::path(path), ec)) {
        // canonical follows a chain of links to its end, so the rename lands on the real file and
        // not on a link.
        auto target = fs::canonical(fs::path(path), ec);
        if (!ec)
            return target.string();
    }
    return path;
}

#ifdef _WIN32

// The inner block closes the stream before the move, because Windows does not rename a file that
// is still open for writing.
void replace_file(const std::string& path, std::string_view bytes) {
    const std::string temp = path + ".korvana-tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out)
            throw file_create_error(path);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            // Closed first, since Windows would not delete the open file.
            out.close();
            std::remove(temp.c_str());
            throw write_error();
        }
    }
    if (!MoveFileExA(temp.c_str(), path.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        std::remove(temp.c_str());
        throw file_create_error(path);
    }
}

#else

// umask can be read only by setting it, so the old mask is put back at once. A mask of 022 gives
// 0644.
mode_t new_file_mode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// write may take only part of the bytes, so the loop goes on from `done`; a call interrupted by a
// signal is repeated.
bool write_all(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void replace_file(const std::string& path, std::string_view bytes) {
    struct stat existing {};
    const bool exists = ::stat(path.c_str(), &existing) == 0;
    // rename needs rights on the folder only and would replace a read-only file, so write access
    // to the file is tested here.
    if (exists && (S_ISDIR(existing.st_mode) || ::access(path.c_str(), W_OK) != 0))
        throw file_create_error(path);

    const auto sep = last_separator(path);
    // "/srv/a.txt" gives "/srv/.a.txt.XXXXXX". The same folder keeps the rename within one file
    // system, and mkstemp fills in the X's. It creates the file for the owner alone, hence the
    // fchmod after it.
    std::string temp = (sep == std::string::npos ? std::string() : path.substr(0, sep + 1)) + "." +
                       path.substr(sep == std::string::npos ? 0 : sep + 1) + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        throw file_create_error(path);
    ::fchmod(fd, exists ? (existing.st_mode & 07777) : new_file_mode());

    // The bytes must reach the disk before the rename, or a crash could leave the final name on an
    // incomplete file.
    const bool written = write_all(fd, bytes) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        ::unlink(temp.c_str());
        throw write_error();
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        throw file_create_error(path);
    }
}

#endif

} // namespace

std::string read_file(const std::string& path) {
    std::error_code ec;
    // Opening a folder as a stream can succeed on some platforms, so folders are turned away
    // first.
    if (path.empty() || fs::is_directory(fs::path(path), ec))
        throw file_open_error(path);
    std::ifstream in(fs::path(path), std::ios::binary);
    if (!in)
        throw file_open_error(path);
    in.seekg(0, std::ios::end);
    const auto size = in.tellg();
    // A negative size means the end could not be found, as with a pipe.
    if (size < 0)
        throw file_open_error(path);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.seekg(0, std::ios::beg);
    in.read(bytes.data(), size);
    // Fewer bytes than measured count as a failure, so a truncated text is never returned; an
    // empty file passes with 0 of 0.
    if (in.gcount() != size)
        throw file_open_error(path);
    return bytes;
}

void save_file(const std::string& path, std::string_view bytes) {
    // A path that ends in a separator names a folder and leaves no file name to write.
    if (path.empty() || is_separator(path.back()))
        throw file_create_error(path);
    replace_file(resolved_target(path), bytes);
}

bool file_exists(const std::string& path) {
    // With an error code the test does not throw; a path that cannot be examined gives false.
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(fs::path(path), ec);
}

bool folder_exists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_directory(fs::path(path), ec);
}

std::string parent_folder(std::string_view folder) {
    if (is_root(folder))
        return std::string(folder);
    // One final separator is dropped so that the search finds the one before the last name: "/srv"
    // and "/srv/" both give "/".
    std::string_view rest = folder;
    if (!rest.empty() && is_separator(rest.back()))
        rest.remove_suffix(1);
    const auto sep = last_separator(rest);
    if (sep == std::string_view::npos)
        return {};
    return std::string(rest.substr(0, sep + 1));
}

std::string folder_of(std::string_view path) {
    const auto sep = last_separator(path);
    return sep == std::string_view::npos ? std::string() : std::string(path.substr(0, sep + 1));
}

} // namespace korvana
