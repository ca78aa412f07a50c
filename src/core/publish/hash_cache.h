#pragma once
// The SHA-256 of the shop's files as the last publish read them, kept in
// pruefsummen.txt in the program folder, each with the size and time of
// change the file had then: a publish reads again only the files whose size
// or time of change differ (as rsync's quick check does). A missing or
// damaged file, one of another shop folder, or "everything anew" reads every
// file. A file changed within moments of the list's save may have kept its
// time of change (the file system's clock is coarse), so it is not trusted.
//
// Lines: "Ordner: <shop root>", then "<size>\t<changed>\t<sha256>\t<path>",
// in the order of the paths.

#include "publish/shop_files.h"

#include <cstddef>
#include <future>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvana {

// The trusted lines of a cache as read.
class hash_cache {
public:
    hash_cache() = default; // nothing kept
    hash_cache(const hash_cache&) = delete;
    hash_cache& operator=(const hash_cache&) = delete;
    // Reads the cache at `path` of the shop at `shop_root` into an empty
    // one; nothing is kept when it is missing, of another folder, cut short
    // or out of order.
    void read(const std::string& path, const std::string& shop_root);

    // The hash kept for the file at `path` below the shop root with `stamp`.
    std::optional<std::string_view> known(std::string_view path, const file_stamp& stamp) const;
    // Whether a save for `files`, each of them known, would write it as it
    // stands: every line of it was trusted, and there are as many.
    bool holds_only(std::size_t files) const { return whole_ && lines_.size() == files; }

private:
    struct line {
        std::string_view path;
        file_stamp stamp;
        std::string_view sha256;
    };
    std::string text_;
    std::vector<line> lines_; // by path, views of text_
    bool whole_ = false;      // read, and no line left out
};

std::string hash_cache_text(const std::string& shop_root, const std::vector<shop_file>& files);
// Through the atomic save; a cache that cannot be saved is only not there.
void save_hash_cache(const std::string& path, const std::string& shop_root,
                     const std::vector<shop_file>& files);

struct cached_shop_files {
    std::vector<shop_file> files;
    // The cache's save where it changed, under way on a thread of its own;
    // its destruction waits for it.
    std::future<void> cache_saved;
};

// read_shop_files with the cache at `cache_path` (`read_all`: every file
// read); the cache saved anew where it changed.
cached_shop_files read_shop_files_cached(const std::string& shop_root,
                                         const std::string& program_dir,
                                         const std::string& cache_path, bool read_all);

} // namespace korvana
