#pragma once
// File access of the core: whole-file read, the one atomic save, file tests.
// The platform differences live in files.cpp only.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvana {

// The separator rule of every path of the program: "/" and, on Windows, "\"
// separate folders; the platform's own one is appended where a path gets one.
#ifdef _WIN32
constexpr char native_separator = '\\';
#else
constexpr char native_separator = '/';
#endif
bool is_separator(char c);

// The file opened for reading in binary mode (on Windows others may read it
// meanwhile, not write it); nullptr when that fails.
std::FILE* open_for_reading(const std::string& path);

// All bytes of a file; file_open_error when it is missing, a folder or
// unreadable.
std::string read_file(const std::string& path);

// Replaces the file with `bytes` atomically: the bytes go to a temporary file
// beside the target (temp_file_name), which is then renamed over it. On any
// failure the old file stays whole and the temporary file is removed; one left
// by an interrupted save of the same target is removed first. A missing
// folder, a read-only target, a folder or a symbolic link at the path (live,
// dangling or looping) give file_create_error: a save never writes through a
// link into another place. A hard link is replaced as any file: the path gets
// the new bytes, the file's other names keep the old ones. A failed write
// gives write_error.
void save_file(const std::string& path, std::string_view bytes);

// A log that grows by whole records, for what is recorded too often to be
// saved whole each time. Each append writes its record at the end in one
// write and flushes it, so a crash cuts at most the last record short; a
// reader takes only complete records. The file is made when missing; a path
// that is a link, a folder or read-only gives file_create_error, a failed
// write write_error. Never for a file that a save replaces: its backup set
// may hold the same bytes by a hard link (link_file).
class appending_file {
public:
    explicit appending_file(const std::string& path);
    ~appending_file();
    appending_file(const appending_file&) = delete;
    appending_file& operator=(const appending_file&) = delete;
    void append(std::string_view record);

private:
    std::FILE* file_;
};

// The name of the temporary file a save of the file `name` writes beside it:
// "." + name + ".korvana-tmp". A name too long for that to fit in 255 bytes
// has its stem cut and a hash of the whole name appended, so the temporary
// name is as long as the file system allows at most and still one per target.
std::string temp_file_name(std::string_view name);
// Whether a file name has the form of temp_file_name.
bool is_temp_file_name(std::string_view name);
// Removes the temporary files an interrupted save left directly in a folder
// (only names of that form, never a folder); what cannot be removed stays.
void remove_stale_temp_files(const std::string& folder);

// The atomic save in its two halves, for saves of several files that put
// them in place only once all are written. Construction writes the bytes to
// the temporary file beside the target (the errors of save_file); commit()
// renames it over the target. A staged file that is never committed is
// removed, leaving the target as it was. A target has one temporary name, so
// it is staged once at a time: staging it again replaces the first staging's
// temporary file.
class staged_file {
public:
    staged_file(const std::string& path, std::string_view bytes);
    ~staged_file();
    staged_file(staged_file&& other) noexcept;
    staged_file& operator=(staged_file&&) = delete;
    staged_file(const staged_file&) = delete;
    staged_file& operator=(const staged_file&) = delete;

    // file_create_error with the path when the rename fails; the temporary
    // file is then removed.
    void commit();
    // The same, but the rename is on the disk only once its folder is synced
    // (sync_folder_of): for a save of several files that syncs each folder
    // once, when all are in place. Until then a crash may undo the rename.
    void put_in_place();
    const std::string& path() const { return path_; }

private:
    std::string path_; // the file replaced
    std::string temp_; // empty once committed or moved from
};

// Makes the renames and removals in the folder of `path` durable (on Windows
// they are written through already); a folder that cannot be synced is no
// error.
void sync_folder_of(const std::string& path);

// Gives the existing file a second name `link` (a hard link: both names
// share the same bytes, so neither may ever be written in place; the atomic
// save only ever renames a new file over a name). False when that fails:
// another file system, one without hard links, a name already taken.
bool link_file(const std::string& existing, const std::string& link);

// Removes a file; an error naming it when that fails. A missing file is no
// error.
void remove_file(const std::string& path);

// Creates the folder and every missing folder above it; file_create_error
// with the folder when that fails.
void make_folders(const std::string& folder);

// Removes a folder with everything in it; false when that failed.
bool remove_folder_tree(const std::string& folder);

// The names of the files, or of the folders, directly in a folder, sorted;
// none when the folder does not exist.
std::vector<std::string> files_in(const std::string& folder);
std::vector<std::string> folders_in(const std::string& folder);

// A file's size and time of its last change (in the file system's own
// units), enough to tell that it has changed since it was last looked at.
struct file_stamp {
    std::uint64_t size = 0;
    std::int64_t changed = 0;
    bool operator==(const file_stamp&) const = default;
};
struct stamped_file {
    std::string name;
    file_stamp stamp;
};
// The regular files directly in a folder with their stamps, sorted by name;
// none when the folder does not exist.
std::vector<stamped_file> stamped_files_in(const std::string& folder);
// The same names without their stamps: where the folder tells the kind of
// its entries, nothing but the folder is read.
std::vector<std::string> file_names_in(const std::string& folder);
// The stamp of a regular file; nothing for a missing file, a folder or a link.
std::optional<file_stamp> stamp_of(const std::string& path);
// files_below with the files' stamps.
std::vector<stamped_file> stamped_files_below(const std::string& folder,
                                              const std::function<bool(std::string_view)>& skip);
// The regular files below a folder as paths relative to it, "/" between the
// parts, sorted. Links are neither followed nor listed; an entry for which
// `skip` (given its relative path) is true is left out with all below it.
std::vector<std::string> files_below(const std::string& folder,
                                     const std::function<bool(std::string_view)>& skip);

// Whether a save refuses a target that is a reparse point with this tag (on
// Windows): a symbolic link or a junction would send the save elsewhere.
// Every other kind, a OneDrive cloud file or a deduplicated file, is an
// ordinary file to its owner and is replaced as one.
bool refuses_reparse_tag(std::uint32_t tag);

// True when save_file can be expected to replace or create the file: its
// folder exists, and the path names no folder, no link and no read-only file.
bool can_replace(const std::string& path);

// Whether the path names a plain file or folder itself, never through a
// link: a symbolic link (live, dangling or looping), on Windows any reparse
// point, and devices, pipes and sockets are neither.
bool is_plain_file(const std::string& path);
bool is_plain_folder(const std::string& path);
// What `relative` ("/"-separated) below `folder` is: a plain file reached
// through plain folders only, nothing at all (through plain folders), or
// anything else (a link on the way or at the end, a folder, a device).
enum class plain_file { plain, missing, other };
plain_file plain_file_below(const std::string& folder, std::string_view relative);

// True when the path names an existing file (not a folder).
bool file_exists(const std::string& path);
bool folder_exists(const std::string& path);

// The parent of a folder given with or without a final separator, ending with
// the separator the folder uses ("/srv/shop/data/" gives "/srv/shop/"). A root
// ("/", "C:\") is its own parent; a bare name without any separator gives "".
std::string parent_folder(std::string_view folder);

// Whether a folder value ends with a separator, so that file names can be
// appended to it.
bool ends_with_separator(std::string_view folder);
// The folder with a final separator: the one it already uses ("C:/shop/data"
// gives "C:/shop/data/"), the platform's own when it has none; an empty value
// stays empty.
std::string with_final_separator(std::string folder);

// The path with each "/" turned into the platform's separator.
std::string with_native_separators(std::string path);

// The folder of a path, up to and including its last separator.
std::string folder_of(std::string_view path);

} // namespace korvana
