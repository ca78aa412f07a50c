/*
 * Narrows the files below a shop root to those that are published, and hashes them. One rule on
 * relative paths decides: the two folder paths are turned into a test of what to leave out, which
 * the folder walk gets. The list found then goes through two passes, one taking over hashes
 * already known and one reading the remaining files. Both passes write to the slot of the file's
 * own index, so the result keeps the order of the list.
 */
#include "publish/shop_files.h"

#include "publish/publish_manifest.h"
#include "shop/program_files.h"
#include "store/backup_sets.h"
#include "store/file_digest.h"
#include "store/files.h"
#include "store/in_parts.h"

#include <algorithm>
#include <functional>

namespace korvana {
namespace {

// Brings both folder paths to one separator, so that they can be compared as plain text:
// "C:\shop\" becomes "C:/shop/".
std::string slashed(std::string_view path) {
    std::string text(path);
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

// The file names the program keeps in its own folder.
bool is_program_file(std::string_view name) {
    if (name == config_file_name || name == publish_manifest_name || name == known_hosts_name ||
        name == known_certs_name || name == publish_hashes_name ||
        name == manifest_journal_path(std::string(publish_manifest_name)) ||
        name == backup_folder_name || name == program_file_stem ||
        name == std::string(program_file_stem) + ".exe")
        return true;
    // The working copies come from the shared table, so a name added there is left out of the
    // published files as well.
    return std::find(working_copy_names.begin(), working_copy_names.end(), name) !=
           working_copy_names.end();
}

// Tests the first character of each part between slashes: "img/.tmp/a.jpg" is hidden because of
// its second part, "a.b/c" is not.
bool has_hidden_part(std::string_view path) {
    std::size_t at = 0;
    while (at < path.size()) {
        if (path[at] == '.')
            return true;
        const std::size_t slash = path.find('/', at);
        if (slash == std::string_view::npos)
            return false;
        at = slash + 1;
    }
    return false;
}

} // namespace

bool is_published_path(std::string_view path, bool program_inside, std::string_view program_part) {
    if (has_hidden_part(path))
        return false;
    if (!program_inside)
        return true;
    // The program folder is the shop root itself, so the names are compared only directly below
    // it: "config.ini" is left out, "data/config.ini" is published.
    if (program_part.empty())
        return path.find('/') != std::string_view::npos || !is_program_file(path);
    // The slash after the prefix is required. With the program part "tool", both "tool" and
    // "tool/a.txt" are left out, while "tools/a.txt" stays published.
    return !(path == program_part || (path.size() > program_part.size() &&
                                      path.substr(0, program_part.size()) == program_part &&
                                      path[program_part.size()] == '/'));
}

// Joins without adding a separator, so the root must already end with one.
std::string local_path_of(const std::string& shop_root, std::string_view path) {
#ifdef _WIN32
    std::string native(path);
    std::replace(native.begin(), native.end(), '/', '\\');
    return shop_root + native;
#else
    return shop_root + std::string(path);
#endif
}

namespace {

// Whether a path below the shop root is left out of the published files.
std::function<bool(std::string_view)> unpublished(const std::string& shop_root,
                                                  const std::string& program_dir) {
    const std::string root = slashed(shop_root);
    const std::string program = slashed(program_dir);
    // The prefix test relies on both folders ending with a separator: "/shop/" does not begin
    // "/shop2/". Equal folders count as inside, with an empty part.
    const bool inside = program.size() >= root.size() && program.compare(0, root.size(), root) == 0;
    // For "/shop/" and "/shop/tools/" this leaves "tools/". The loop below takes off the final
    // slash, because is_published_path compares without it.
    std::string part = inside ? program.substr(root.size()) : std::string();
    while (!part.empty() && part.back() == '/')
        part.pop_back();
    // Both values are captured by copy, since the returned test is used after this function's
    // locals are gone.
    return [inside, part](std::string_view path) { return !is_published_path(path, inside, part); };
}

} // namespace

std::vector<stamped_file> published_files(const std::string& shop_root,
                                          const std::string& program_dir) {
    return stamped_files_below(shop_root, unpublished(shop_root, program_dir));
}

std::vector<std::string> published_paths(const std::string& shop_root,
                                         const std::string& program_dir) {
    return files_below(shop_root, unpublished(shop_root, program_dir));
}

std::vector<shop_file> read_shop_files(const std::string& shop_root,
                                       const std::string& program_dir) {
    // The empty function stands for no known hashes, so every file is read.
    return read_shop_files(shop_root, published_files(shop_root, program_dir), {});
}

std::vector<shop_file> read_shop_files(const std::string& shop_root,
                                       std::vector<stamped_file> published, const kept_hash& kept) {
    // Sized in advance, so that the parts can fill their own slots without a lock. The marks below
    // are chars because neighbouring elements of a vector<bool> may share a byte and could not be
    // written from several threads.
    std::vector<shop_file> files(published.size());
    // The kept hashes taken, a few parts at once; then the files to read
    // shared evenly, as the changed ones may lie together.
    std::vector<char> unknown(published.size(), 0);
    const std::size_t parts = parts_for(published.size(), 1024);
    in_parts(parts, [&](std::size_t part) {
        // Each part ends where the next begins: 10 files in 3 parts give 0 to 3, 3 to 6 and 6 to
        // 10, the end not included.
        for (std::size_t i = part * files.size() / parts; i < (part + 1) * files.size() / parts;
             ++i) {
            stamped_file& file = published[i];
            // An empty `kept` counts as knowing nothing. Otherwise it may be called from several
            // parts at once and has to bear that.
            if (const std::optional<std::string_view> known = kept ? kept(file) : std::nullopt)
                files[i] = {std::move(file.name), file.stamp.size, std::string(*known), file.stamp};
            else
                unknown[i] = 1;
        }
    });
    std::vector<std::size_t> to_read;
    for (std::size_t i = 0; i < unknown.size(); ++i)
        if (unknown[i])
            to_read.push_back(i);
    // A few files at once; the first that cannot be read is the error.
    const std::size_t read_parts = parts_for(to_read.size(), 256);
    in_parts(read_parts, [&](std::size_t part) {
        for (std::size_t n = part * to_read.size() / read_parts;
             n < (part + 1) * to_read.size() / read_parts; ++n) {
            stamped_file& file = published[to_read[n]];
            // The path is built before the name is moved away in the next statement. The size is
            // the one found while reading, the stamp the one from the walk before.
            file_digest read = digest_of_file(local_path_of(shop_root, file.name));
            files[to_read[n]] = {std::move(file.name), read.size, std::move(read.sha256),
                                 file.stamp};
        }
    });
    return files;
}

} // namespace korvana
