#include "store/files.h"

#include "store/error.h"
#include "store/in_parts.h"
#include "store/native_path.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#ifdef _WIN32
#include <share.h>
#include <windows.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace korvana {
namespace fs = std::filesystem;

namespace {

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

constexpr std::string_view temp_suffix = ".korvana-tmp";
constexpr std::size_t longest_file_name = 255;                  // bytes, as most file systems allow
constexpr std::size_t temp_name_frame = 1 + temp_suffix.size(); // the dot and the suffix

// FNV-1a, as 16 hex digits: tells apart long names that share their start.
std::string name_hash(std::string_view name) {
    std::uint64_t hash = 14695981039346656037ULL;
    for (const char c : name) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    std::string digits(16, '0');
    for (std::size_t i = digits.size(); i > 0; --i, hash >>= 4)
        digits[i - 1] = "0123456789abcdef"[hash & 0xF];
    return digits;
}

// The start of a long name, cut before a UTF-8 continuation byte so that no
// character is split.
std::string_view name_start(std::string_view name, std::size_t most) {
    std::size_t keep = most;
    while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80)
        --keep;
    return name.substr(0, keep);
}

std::string temp_path(const std::string& path) {
    const std::string folder = folder_of(path);
    return folder + temp_file_name(std::string_view(path).substr(folder.size()));
}

#ifdef _WIN32
// The reparse tag of a reparse point; nullopt when it cannot be read.
std::optional<std::uint32_t> reparse_tag_of(const std::string& path) {
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW(native_path(path).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return std::nullopt;
    FindClose(search);
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return std::nullopt;
    return found.dwReserved0;
}
#endif

// A symbolic link (live, dangling or looping), or on Windows a reparse point
// of a refused tag (one whose tag cannot be read counts as one); the link
// itself is looked at, never its target.
bool is_link(const std::string& path) {
    std::error_code ec;
    if (fs::symlink_status(native_path(path), ec).type() == fs::file_type::symlink)
        return true;
#ifdef _WIN32
    const DWORD attributes = GetFileAttributesW(native_path(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return false;
    const auto tag = reparse_tag_of(path);
    return !tag || refuses_reparse_tag(*tag);
#else
    return false;
#endif
}

// The size the file reports, as a first guess; 0 when it reports none.
std::size_t size_hint(std::FILE* file) {
    if (std::fseek(file, 0, SEEK_END) != 0)
        return 0;
    const long end = std::ftell(file);
    std::rewind(file);
    return end > 0 ? static_cast<std::size_t>(end) : 0;
}

#ifdef _WIN32

// The attributes a replaced file keeps; read-only never reaches a save.
constexpr DWORD kept_attributes = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN |
                                  FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

DWORD attributes_of(const std::string& path) {
    return GetFileAttributesW(native_path(path).c_str());
}

// Only a file is replaced: a folder, a device or a read-only file at the path
// is refused (a link by is_link). The rename alone is no guard: Wine replaces
// a read-only file.
bool refused_target(DWORD attributes) {
    constexpr DWORD refused =
        FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_READONLY;
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & refused);
}

bool write_all(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0)
            return false;
        bytes.remove_prefix(written);
    }
    return true;
}

// Writes the temporary file of `path` (beside it, with the target's
// attributes) and flushes it to the disk; gives its path.
std::string write_temp(const std::string& path, std::string_view bytes) {
    const DWORD existing = attributes_of(path);
    if (refused_target(existing))
        throw file_create_error(path);

    const std::string temp = temp_path(path);
    const std::wstring wide_temp = native_path(temp).wstring();
    DeleteFileW(wide_temp.c_str()); // left by an interrupted save
    const DWORD attributes =
        existing == INVALID_FILE_ATTRIBUTES ? FILE_ATTRIBUTE_NORMAL : existing & kept_attributes;
    const HANDLE file = CreateFileW(wide_temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    attributes ? attributes : FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw file_create_error(path);
    const bool written = write_all(file, bytes) && FlushFileBuffers(file);
    const bool closed = CloseHandle(file);
    if (!written || !closed) {
        DeleteFileW(wide_temp.c_str());
        throw write_error();
    }
    return temp;
}

// Written through: the rename is on the disk when it returns.
bool move_into_place(const std::string& temp, const std::string& target) {
    return MoveFileExW(native_path(temp).c_str(), native_path(target).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

void sync_renames(const std::string&) {}

void remove_temp(const std::string& temp) {
    DeleteFileW(native_path(temp).c_str());
}

#else

// Read once: the reading sets the mask for a moment, which files created
// meanwhile in other threads would get.
mode_t new_file_mode() {
    static const mode_t mode = [] {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return 0666 & ~mask;
    }();
    return mode;
}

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

// A file nobody may write counts as read-only, for root too (as the
// read-only attribute does on Windows); rename alone would replace it.
bool is_read_only(const std::string& path, const struct stat& st) {
    return (st.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0;
}

// Makes the renames into a folder durable; a folder that cannot be synced is
// no error.
void sync_renames(const std::string& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Writes the temporary file of `path` (hidden, beside it, with the target's
// permissions) and flushes it to the disk; gives its path. Only a plain file
// is replaced: a link, a folder or a device at the path is refused.
std::string write_temp(const std::string& path, std::string_view bytes) {
    struct stat existing {};
    const bool exists = ::lstat(path.c_str(), &existing) == 0;
    if (exists && (!S_ISREG(existing.st_mode) || is_read_only(path, existing)))
        throw file_create_error(path);

    const std::string temp = temp_path(path);
    ::unlink(temp.c_str()); // left by an interrupted save
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        throw file_create_error(path);
    ::fchmod(fd, exists ? (existing.st_mode & 07777) : new_file_mode());

    const bool written = write_all(fd, bytes) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        ::unlink(temp.c_str());
        throw write_error();
    }
    return temp;
}

// The rename is durable once its folder is synced (sync_renames).
bool move_into_place(const std::string& temp, const std::string& target) {
    return ::rename(temp.c_str(), target.c_str()) == 0;
}

void remove_temp(const std::string& temp) {
    ::unlink(temp.c_str());
}

#endif

// Never a folder; a name that is no valid Unicode is none of ours.
bool is_stale_temp(const fs::directory_entry& entry) {
    std::error_code ec;
    if (entry.symlink_status(ec).type() == fs::file_type::directory || ec)
        return false;
    const auto name = path_text(entry.path().filename());
    return name && is_temp_file_name(*name);
}

} // namespace

bool refuses_reparse_tag(std::uint32_t tag) {
    constexpr std::uint32_t mount_point = 0xA0000003;   // IO_REPARSE_TAG_MOUNT_POINT: a junction
    constexpr std::uint32_t symbolic_link = 0xA000000C; // IO_REPARSE_TAG_SYMLINK
    return tag == mount_point || tag == symbolic_link;
}

std::FILE* open_for_reading(const std::string& path) {
#ifdef _WIN32
    return ::_wfsopen(native_path(path).c_str(), L"rb", _SH_DENYWR); // others may read, not write
#else
    return std::fopen(path.c_str(), "rb");
#endif
}

std::string read_file(const std::string& path) {
    std::error_code ec;
    if (path.empty() || fs::is_directory(native_path(path), ec))
        throw file_open_error(path);
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(open_for_reading(path),
                                                               &std::fclose);
    if (!file)
        throw file_open_error(path);
    // One read for a regular file; files that report no size (or grow) are
    // read on until their end.
    std::string bytes(size_hint(file.get()) + 1, '\0');
    std::size_t filled = 0;
    for (;;) {
        const std::size_t wanted = bytes.size() - filled;
        const std::size_t n = std::fread(bytes.data() + filled, 1, wanted, file.get());
        filled += n;
        if (n < wanted)
            break;
        bytes.resize(bytes.size() * 2);
    }
    if (std::ferror(file.get()))
        throw file_open_error(path);
    bytes.resize(filled);
    return bytes;
}

void save_file(const std::string& path, std::string_view bytes) {
    staged_file(path, bytes).commit();
}

std::string temp_file_name(std::string_view name) {
    if (temp_name_frame + name.size() <= longest_file_name)
        return "." + std::string(name) + std::string(temp_suffix);
    const std::string hash = name_hash(name);
    const std::size_t room = longest_file_name - temp_name_frame - 1 - hash.size();
    return "." + std::string(name_start(name, room)) + "~" + hash + std::string(temp_suffix);
}

bool is_temp_file_name(std::string_view name) {
    return name.size() > temp_name_frame && name.front() == '.' && name.ends_with(temp_suffix);
}

void remove_stale_temp_files(const std::string& folder) {
    std::vector<fs::path> stale;
    std::error_code ec;
    for (fs::directory_iterator it(native_path(folder), ec), end; !ec && it != end;
         it.increment(ec))
        if (is_stale_temp(*it))
            stale.push_back(it->path());
    for (const fs::path& file : stale)
        fs::remove(file, ec);
}

staged_file::staged_file(const std::string& path, std::string_view bytes) : path_(path) {
    if (path.empty() || is_separator(path.back()) || is_link(path))
        throw file_create_error(path);
    temp_ = write_temp(path, bytes);
}

staged_file::~staged_file() {
    if (!temp_.empty())
        remove_temp(temp_);
}

staged_file::staged_file(staged_file&& other) noexcept
    : path_(std::move(other.path_)), temp_(std::exchange(other.temp_, {})) {}

void staged_file::commit() {
    const bool moved = !temp_.empty();
    put_in_place();
    if (moved)
        sync_folder_of(path_);
}

void staged_file::put_in_place() {
    if (temp_.empty())
        return;
    const bool moved = move_into_place(temp_, path_);
    if (!moved)
        remove_temp(temp_);
    temp_.clear();
    if (!moved)
        throw file_create_error(path_);
}

void sync_folder_of(const std::string& path) {
    sync_renames(folder_of(path));
}

appending_file::appending_file(const std::string& path) {
    if (!can_replace(path))
        throw file_create_error(path);
#ifdef _WIN32
    file_ = ::_wfsopen(native_path(path).c_str(), L"ab", _SH_DENYWR);
#else
    file_ = std::fopen(path.c_str(), "ab");
#endif
    if (!file_)
        throw file_create_error(path);
    // Room for any record, so its flush is one write.
    std::setvbuf(file_, nullptr, _IOFBF, 1 << 16);
}

appending_file::~appending_file() {
    std::fclose(file_);
}

void appending_file::append(std::string_view record) {
    if (std::fwrite(record.data(), 1, record.size(), file_) != record.size() ||
        std::fflush(file_) != 0)
        throw write_error();
}

bool link_file(const std::string& existing, const std::string& link) {
#ifdef _WIN32
    return CreateHardLinkW(native_path(link).c_str(), native_path(existing).c_str(), nullptr) != 0;
#else
    return ::link(existing.c_str(), link.c_str()) == 0;
#endif
}

void remove_file(const std::string& path) {
    std::error_code ec;
    fs::remove(native_path(path), ec);
    if (ec)
        throw error(error_kind::other, "Die Datei " + path + " konnte nicht entfernt werden.");
}

void make_folders(const std::string& folder) {
    std::error_code ec;
    fs::create_directories(native_path(folder), ec);
    if (ec || !folder_exists(folder))
        throw file_create_error(folder);
}

bool remove_folder_tree(const std::string& folder) {
    std::error_code ec;
    fs::remove_all(native_path(folder), ec);
    return !ec;
}

namespace {

std::vector<std::string> entries_in(const std::string& folder, bool folders) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(native_path(folder), ec), end; !ec && it != end;
         it.increment(ec)) {
        std::error_code kind_ec;
        const bool is_folder = it->is_directory(kind_ec);
        if (kind_ec || is_folder != folders || (!folders && !it->is_regular_file(kind_ec)))
            continue;
        if (auto name = path_text(it->path().filename())) // no valid Unicode: left out
            names.push_back(std::move(*name));
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

std::vector<std::string> files_in(const std::string& folder) {
    return entries_in(folder, false);
}

std::vector<std::string> folders_in(const std::string& folder) {
    return entries_in(folder, true);
}

namespace {

#ifndef _WIN32
// The stamp of a regular file, not followed if it is a link: one lstat.
std::optional<file_stamp> stamp_of_native(const char* path) {
    struct stat st {};
    if (::lstat(path, &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return file_stamp{static_cast<std::uint64_t>(st.st_size),
                      static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 +
                          st.st_mtim.tv_nsec};
}
#endif

// The stamp of a directory entry that is a regular file, not followed if it
// is a link: one lstat on POSIX; Windows's directory listing brings both.
std::optional<file_stamp> stamp_of_entry(const fs::directory_entry& entry) {
#ifdef _WIN32
    std::error_code ec;
    if (entry.is_symlink(ec) || ec || !entry.is_regular_file(ec) || ec)
        return std::nullopt;
    file_stamp stamp;
    stamp.size = entry.file_size(ec);
    if (!ec)
        stamp.changed = entry.last_write_time(ec).time_since_epoch().count();
    if (ec)
        return std::nullopt;
    return stamp;
#else
    return stamp_of_native(entry.path().c_str());
#endif
}

template <typename Char> bool is_separator_char(Char c) {
#ifdef _WIN32
    return c == L'\\' || c == L'/';
#else
    return c == '/';
#endif
}

// Calls `found(relative path, entry)` for each entry below the folder that is
// no link and not skipped, "/" between the parts; a skipped folder is not
// entered.
template <typename Found>
void walk_below(const std::string& folder, const std::function<bool(std::string_view)>& skip,
                Found found) {
    std::error_code ec;
    const fs::path root = native_path(folder);
    const std::size_t root_length =
        root.native().size() +
        (root.native().empty() || is_separator_char(root.native().back()) ? 0 : 1);
    fs::recursive_directory_iterator it(root, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        // The entries' paths all begin with the root's.
        auto text = path_text(fs::path(it->path().native().substr(root_length)));
        if (!text) // no valid Unicode: left out
            continue;
#ifdef _WIN32
        std::replace(text->begin(), text->end(), '\\', '/');
#endif
        // The kinds the folder told, where it does: no look at each entry.
        std::error_code kind_ec;
        const bool link = it->is_symlink(kind_ec);
        const bool folder = !kind_ec && !link && it->is_directory(kind_ec);
        if (kind_ec || link || skip(*text)) {
            if (folder)
                it.disable_recursion_pending();
            continue;
        }
        if (!folder && it->is_regular_file(kind_ec) && !kind_ec)
            found(std::move(*text), *it);
    }
}

#ifndef _WIN32
// A folder's entries read from its own descriptor, each stamped relative to
// it (no path lookup per file); in a large folder the entries read so far are
// stamped on a few threads while the next are read. The folders below follow
// the same way. Links are neither followed nor listed; a folder that cannot be
// read ends the walk with what was found.
class stamped_walk {
public:
    stamped_walk(const std::function<bool(std::string_view)>& skip,
                 std::vector<stamped_file>& files)
        : skip_(skip), files_(files) {}

    // Walks the folder open as `dir` (taken over) whose entries' relative
    // paths begin with `prefix`.
    bool walk(int dir, std::string& prefix) {
        DIR* stream = ::fdopendir(dir);
        if (!stream) {
            ::close(dir);
            return false;
        }
        std::vector<std::unique_ptr<block>> blocks;
        bool listed = true;
        {
            std::deque<std::future<void>> stamping;
            for (bool more = true; more;) {
                block& next = *blocks.emplace_back(std::make_unique<block>());
                next.entries.reserve(block_size);
                while (next.entries.size() < block_size) {
                    errno = 0;
                    const dirent* found = ::readdir(stream);
                    if (!found) {
                        listed = errno == 0;
                        more = false;
                        break;
                    }
                    const std::string_view name(found->d_name);
                    if (name != "." && name != ".." && found->d_type != DT_LNK)
                        next.entries.push_back({std::string(name), found->d_type, {}, false});
                }
                // A folder of one block is stamped here.
                if (!more && stamping.empty()) {
                    stamp(dir, next);
                    break;
                }
                if (stamping.size() == most_at_once) {
                    stamping.front().get();
                    stamping.pop_front();
                }
                stamping.push_back(std::async(std::launch::async | std::launch::deferred,
                                              [dir, &next] { stamp(dir, next); }));
            }
            for (std::future<void>& stamped : stamping)
                stamped.get();
        }
        const std::vector<const entry*> entries = in_path_order(blocks);
        bool whole = listed;
        const std::size_t prefix_length = prefix.size();
        for (std::size_t i = 0; whole && i < entries.size(); ++i) {
            const entry& found = *entries[i];
            const bool known = found.kind != DT_UNKNOWN;
            if (!known && !found.stated)
                continue;
            const bool folder = known ? found.kind == DT_DIR : S_ISDIR(found.st.st_mode);
            const bool regular = known ? found.kind == DT_REG : S_ISREG(found.st.st_mode);
            if (!folder && !regular)
                continue;
            prefix.resize(prefix_length);
            prefix += found.name;
            if (skip_(prefix))
                continue;
            if (regular) {
                if (found.stated && S_ISREG(found.st.st_mode))
                    files_.push_back({prefix, stamp_of_stat(found.st)});
                continue;
            }
            const int below =
                ::openat(dir, found.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            prefix += '/';
            whole = below >= 0 && walk(below, prefix);
        }
        prefix.resize(prefix_length);
        ::closedir(stream);
        return whole;
    }

private:
    struct entry {
        std::string name;
        unsigned char kind;
        struct stat st;
        bool stated;
    };
    static constexpr std::size_t block_size = 1024;
    // Stats of one folder scale further than most work in parts.
    const std::size_t most_at_once =
        std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8);

    // Entries as read, and the same in the order of their paths.
    struct block {
        std::vector<entry> entries;
        std::vector<const entry*> order;
    };

    // Regular files and entries of unknown kind need their stat; the block
    // is put in order on the way.
    static void stamp(int dir, block& read) {
        for (entry& found : read.entries) {
            if (found.kind == DT_REG || found.kind == DT_UNKNOWN)
                found.stated =
                    ::fstatat(dir, found.name.c_str(), &found.st, AT_SYMLINK_NOFOLLOW) == 0;
            read.order.push_back(&found);
        }
        std::sort(read.order.begin(), read.order.end(), path_before);
    }

    // The blocks' orders merged, two runs at a time.
    static std::vector<const entry*>
    in_path_order(const std::vector<std::unique_ptr<block>>& blocks) {
        if (blocks.size() == 1)
            return std::move(blocks.front()->order);
        std::vector<const entry*> order;
        std::vector<std::size_t> bounds{0};
        for (const auto& read : blocks) {
            order.insert(order.end(), read->order.begin(), read->order.end());
            bounds.push_back(order.size());
        }
        const std::size_t runs = blocks.size();
        for (std::size_t width = 1; width < runs; width *= 2)
            for (std::size_t i = 0; i + width < runs; i += 2 * width)
                std::inplace_merge(order.begin() + static_cast<std::ptrdiff_t>(bounds[i]),
                                   order.begin() + static_cast<std::ptrdiff_t>(bounds[i + width]),
                                   order.begin() + static_cast<std::ptrdiff_t>(
                                                       bounds[std::min(i + 2 * width, runs)]),
                                   path_before);
        return order;
    }

    // In the order of the paths: a folder's go on with "/", so its name
    // sorts as if it ended so (an entry of unknown kind as a file; the walk's
    // end sorts what that misplaces).
    static bool path_before(const entry* left, const entry* right) {
        const entry& a = *left;
        const entry& b = *right;
        const std::size_t common = std::min(a.name.size(), b.name.size());
        if (const int order = a.name.compare(0, common, b.name, 0, common); order != 0)
            return order < 0;
        const auto next = [common](const entry& found) {
            return common < found.name.size() ? static_cast<unsigned char>(found.name[common])
                   : found.kind == DT_DIR     ? int('/')
                                              : -1;
        };
        return next(a) < next(b);
    }

    static file_stamp stamp_of_stat(const struct stat& st) {
        return file_stamp{static_cast<std::uint64_t>(st.st_size),
                          static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 +
                              st.st_mtim.tv_nsec};
    }

    const std::function<bool(std::string_view)>& skip_;
    std::vector<stamped_file>& files_;
};

void stamped_walk_below(const std::string& folder,
                        const std::function<bool(std::string_view)>& skip,
                        std::vector<stamped_file>& files) {
    const int root =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root < 0)
        return;
    std::string prefix;
    stamped_walk(skip, files).walk(root, prefix);
}
#endif

bool by_name(const stamped_file& a, const stamped_file& b) {
    return a.name < b.name;
}

} // namespace

std::vector<stamped_file> stamped_files_in(const std::string& folder) {
    std::vector<stamped_file> files;
    std::error_code ec;
    for (fs::directory_iterator it(native_path(folder), ec), end; !ec && it != end;
         it.increment(ec)) {
        auto name = path_text(it->path().filename());
        if (!name) // a name the code page cannot hold is left out
            continue;
        if (const auto stamp = stamp_of_entry(*it))
            files.push_back({std::move(*name), *stamp});
    }
    std::sort(files.begin(), files.end(), by_name);
    return files;
}

std::vector<std::string> file_names_in(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(native_path(folder), ec), end; !ec && it != end;
         it.increment(ec)) {
        std::error_code kind_ec;
        if (it->is_symlink(kind_ec) || kind_ec || !it->is_regular_file(kind_ec) || kind_ec)
            continue;
        if (auto name = path_text(it->path().filename()))
            names.push_back(std::move(*name));
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<file_stamp> stamp_of(const std::string& path) {
#ifndef _WIN32
    if (path.empty())
        return std::nullopt;
    return stamp_of_native(path.c_str());
#else
    std::error_code ec;
    const fs::directory_entry entry(native_path(path), ec);
    if (ec)
        return std::nullopt;
    return stamp_of_entry(entry);
#endif
}

std::vector<stamped_file> stamped_files_below(const std::string& folder,
                                              const std::function<bool(std::string_view)>& skip) {
    std::vector<stamped_file> files;
#ifdef _WIN32
    // The folder's listing brings the stamps.
    walk_below(folder, skip, [&files](std::string relative, const fs::directory_entry& entry) {
        if (const auto stamp = stamp_of_entry(entry))
            files.push_back({std::move(relative), *stamp});
    });
#else
    stamped_walk_below(folder, skip, files);
#endif
    if (!std::is_sorted(files.begin(), files.end(), by_name))
        std::sort(files.begin(), files.end(), by_name);
    return files;
}

std::vector<std::string> files_below(const std::string& folder,
                                     const std::function<bool(std::string_view)>& skip) {
    std::vector<std::string> files;
    walk_below(folder, skip, [&files](std::string relative, const fs::directory_entry&) {
        files.push_back(std::move(relative));
    });
    std::sort(files.begin(), files.end());
    return files;
}

bool can_replace(const std::string& path) {
    if (path.empty() || is_separator(path.back()) || is_link(path) || folder_exists(path))
        return false;
    const std::string folder = folder_of(path);
    if (!folder.empty() && !folder_exists(folder))
        return false;
    if (!file_exists(path))
        return true;
#ifdef _WIN32
    const DWORD attributes = attributes_of(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !refused_target(attributes);
#else
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !is_read_only(path, st);
#endif
}

bool is_plain_file(const std::string& path) {
    std::error_code ec;
    return !path.empty() && !is_link(path) &&
           fs::symlink_status(native_path(path), ec).type() == fs::file_type::regular;
}

bool is_plain_folder(const std::string& path) {
    std::error_code ec;
    return !path.empty() && !is_link(path) &&
           fs::symlink_status(native_path(path), ec).type() == fs::file_type::directory;
}

plain_file plain_file_below(const std::string& folder, std::string_view relative) {
    std::string path = folder;
    while (true) {
        const std::size_t slash = relative.find('/');
        path += relative.substr(0, slash);
        std::error_code ec;
        if (fs::symlink_status(native_path(path), ec).type() == fs::file_type::not_found)
            return plain_file::missing;
        if (slash == relative.npos)
            return is_plain_file(path) ? plain_file::plain : plain_file::other;
        if (!is_plain_folder(path))
            return plain_file::other;
        path += native_separator;
        relative.remove_prefix(slash + 1);
    }
}

bool file_exists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(native_path(path), ec);
}

bool folder_exists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_directory(native_path(path), ec);
}

std::string parent_folder(std::string_view folder) {
    if (is_root(folder))
        return std::string(folder);
    std::string_view rest = folder;
    if (!rest.empty() && is_separator(rest.back()))
        rest.remove_suffix(1);
    const auto sep = last_separator(rest);
    if (sep == std::string_view::npos)
        return {};
    return std::string(rest.substr(0, sep + 1));
}

bool is_separator(char c) {
#ifdef _WIN32
    return c == '\\' || c == '/';
#else
    return c == '/';
#endif
}

bool ends_with_separator(std::string_view folder) {
    return !folder.empty() && is_separator(folder.back());
}

std::string with_final_separator(std::string folder) {
    if (folder.empty() || ends_with_separator(folder))
        return folder;
    const auto sep = last_separator(folder);
    folder += sep == std::string::npos ? native_separator : folder[sep];
    return folder;
}

std::string with_native_separators(std::string path) {
    std::replace(path.begin(), path.end(), '/', native_separator);
    return path;
}

std::string folder_of(std::string_view path) {
    const auto sep = last_separator(path);
    return sep == std::string_view::npos ? std::string() : std::string(path.substr(0, sep + 1));
}

} // namespace korvana
