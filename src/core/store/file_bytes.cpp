#include "store/file_bytes.h"

#include "store/error.h"
#include "store/files.h"
#include "store/in_parts.h"
#include "store/native_path.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace korvana {
namespace {

using file_ptr = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// The file's size now; 0 when it reports none.
std::size_t size_of(std::FILE* file) {
#ifdef _WIN32
    LARGE_INTEGER size{};
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    return GetFileSizeEx(handle, &size) && size.QuadPart > 0
               ? static_cast<std::size_t>(size.QuadPart)
               : 0;
#else
    struct stat status {};
    return fstat(fileno(file), &status) == 0 && status.st_size > 0
               ? static_cast<std::size_t>(status.st_size)
               : 0;
#endif
}

// One read of up to n bytes at the offset: how many came (0 at the end), or
// nothing when the read failed. Safe in several threads at once.
std::optional<std::size_t> read_at(std::FILE* file, std::uint64_t offset, char* to, std::size_t n) {
    constexpr std::size_t most = std::size_t{1} << 30;
    n = std::min(n, most);
#ifdef _WIN32
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    if (ReadFile(handle, to, static_cast<DWORD>(n), &got, &at))
        return got;
    if (GetLastError() == ERROR_HANDLE_EOF)
        return 0;
    return std::nullopt;
#else
    for (;;) {
        const ssize_t got = ::pread(fileno(file), to, n, static_cast<off_t>(offset));
        if (got >= 0)
            return static_cast<std::size_t>(got);
        if (errno != EINTR)
            return std::nullopt;
    }
#endif
}

// Fills n bytes at the offset as far as the file goes: how many it held.
std::optional<std::size_t> read_fully(std::FILE* file, std::uint64_t offset, char* to,
                                      std::size_t n) {
    std::size_t filled = 0;
    while (filled < n) {
        const auto got = read_at(file, offset + filled, to + filled, n - filled);
        if (!got)
            return std::nullopt;
        if (*got == 0)
            break;
        filled += *got;
    }
    return filled;
}

// Reads on from bytes.size until the end of the file, the buffer growing.
bool read_on(std::FILE* file, file_bytes& bytes, std::size_t& capacity) {
    for (;;) {
        if (bytes.size == capacity) {
            const std::size_t larger = std::max<std::size_t>(capacity * 2, 4096);
            std::unique_ptr<char[]> moved(new char[larger]);
            std::memcpy(moved.get(), bytes.data.get(), bytes.size);
            bytes.data = std::move(moved);
            capacity = larger;
        }
        const std::size_t wanted = capacity - bytes.size;
        const auto got = read_fully(file, bytes.size, bytes.data.get() + bytes.size, wanted);
        if (!got)
            return false;
        bytes.size += *got;
        if (*got < wanted)
            return true;
    }
}

// The first `size` bytes, in parts at once; false when a read failed or the
// file held fewer bytes.
bool read_parts(std::FILE* file, char* to, std::size_t size) {
    const std::size_t parts = parts_for(size, std::size_t{2} << 20);
    std::vector<char> whole(parts, 0);
    in_parts(parts, [&](std::size_t part) {
        const std::size_t begin = size * part / parts, end = size * (part + 1) / parts;
        const auto got = read_fully(file, begin, to + begin, end - begin);
        whole[part] = got && *got == end - begin;
    });
    return std::all_of(whole.begin(), whole.end(), [](char ok) { return ok != 0; });
}

} // namespace

file_bytes read_file_bytes(const std::string& path) {
    std::error_code ec;
    if (path.empty() || std::filesystem::is_directory(native_path(path), ec))
        throw file_open_error(path);
    const file_ptr file(open_for_reading(path), &std::fclose);
    if (!file)
        throw file_open_error(path);
    const std::size_t size = size_of(file.get());
    // One byte more, so that a file grown meanwhile shows.
    std::size_t capacity = size + 1;
    file_bytes bytes{std::unique_ptr<char[]>(new char[capacity]), 0};
    if (size > 0 && read_parts(file.get(), bytes.data.get(), size))
        bytes.size = size;
    // A short part: the file shrank meanwhile; read it once more in order.
    if (!read_on(file.get(), bytes, capacity))
        throw file_open_error(path);
    return bytes;
}

} // namespace korvana
