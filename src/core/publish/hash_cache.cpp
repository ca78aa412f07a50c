/*
 * Keeps the SHA-256 of published files in a text list, so that a file whose size and time are
 * unchanged need not be read again. read_shop_files_cached loads the list on another thread while
 * the folders are listed, offers its hashes to read_shop_files and saves a new list when the old
 * one no longer fits. The list has to be in path order: known searches it by halves, and read
 * rejects a list that is not. A missing or unusable list only costs the time of reading the files.
 */
#include "publish/hash_cache.h"

#include "store/error.h"
#include "store/files.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <filesystem>
#include <utility>

namespace korvana {
namespace {

// Starts the first line, which ends with the shop's folder; read takes nothing from a list made
// for another folder.
constexpr std::string_view root_prefix = "Ordner: ";

// A change this close to the list's save may not have moved the time.
const std::int64_t racy_margin =
    std::chrono::duration_cast<std::filesystem::file_time_type::duration>(std::chrono::seconds(2))
        .count();

// The whole text must be the number: "12a", an empty field and a value too large for the type are
// all refused.
template <typename Number> bool read_number(std::string_view text, Number& into) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), into);
    return ec == std::errc() && end == text.data() + text.size();
}

template <typename Number> void append_number(std::string& text, Number number) {
    // A 64-bit number takes at most 20 characters with its sign, so to_chars has room enough.
    char digits[24];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, number);
    text.append(digits, end);
}

} // namespace

void hash_cache::read(const std::string& path, const std::string& shop_root) {
    // Stamped before it is read: if the list is replaced in between, the older time only makes the
    // test below stricter.
    const std::optional<file_stamp> saved = stamp_of(path);
    if (!saved)
        return;
    try {
        text_ = read_file(path);
    } catch (const error&) {
        return;
    }
    // For a list saved at second 100, lines with a time of second 98 or later are dropped, and
    // those files are read again.
    const std::int64_t trusted_before = saved->changed - racy_margin;
    std::string_view rest = text_;
    bool first = true;
    // Turns false when a line is dropped, so that whole_ is set only for a list taken over
    // completely. The early returns do not reach that assignment.
    bool whole = true;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        // Each line is written with its line break, so a last line without one means the save did
        // not finish. The lines before it are given up too.
        if (end == std::string_view::npos) { // cut short
            lines_.clear();
            return;
        }
        std::string_view text = rest.substr(0, end);
        rest.remove_prefix(end + 1);
        if (!text.empty() && text.back() == '\r')
            text.remove_suffix(1);
        if (std::exchange(first, false)) {
            if (text.substr(0, root_prefix.size()) != root_prefix ||
                text.substr(root_prefix.size()) != shop_root)
                return;
            continue;
        }
        // "<size>\t<changed>\t<sha256>\t<path>": the path last, so it may hold a tab.
        const std::size_t a = text.find('\t');
        // A tab not found is passed on as npos, so testing c alone covers all three.
        const std::size_t b = a == std::string_view::npos ? a : text.find('\t', a + 1);
        const std::size_t c = b == std::string_view::npos ? b : text.find('\t', b + 1);
        line kept;
        // The npos test has to come first, as the lengths after it are worked out from the tabs.
        // An empty path is refused as well.
        if (c == std::string_view::npos || c - b - 1 != 64 || c + 1 == text.size() ||
            !read_number(text.substr(0, a), kept.stamp.size) ||
            !read_number(text.substr(a + 1, b - a - 1), kept.stamp.changed) ||
            kept.stamp.changed >= trusted_before) {
            whole = false;
            continue;
        }
        kept.sha256 = text.substr(b + 1, 64);
        kept.path = text.substr(c + 1);
        if (kept.sha256.find_first_not_of("0123456789abcdef") != std::string_view::npos) {
            whole = false;
            continue;
        }
        // Written by path: one out of order is no list of ours.
        if (!lines_.empty() && !(lines_.back().path < kept.path)) {
            lines_.clear();
            return;
        }
        lines_.push_back(kept);
    }
    whole_ = whole && !first;
}

std::optional<std::string_view> hash_cache::known(std::string_view path,
                                                  const file_stamp& stamp) const {
    const auto at = std::lower_bound(lines_.begin(), lines_.end(), path,
                                     [](const line& a, std::string_view b) { return a.path < b; });
    // lower_bound gives the first path not below the one wanted, so the path itself must still be
    // compared. A different size or time counts as unknown.
    if (at == lines_.end() || at->path != path || at->stamp != stamp)
        return std::nullopt;
    return at->sha256;
}

std::string hash_cache_text(const std::string& shop_root, const std::vector<shop_file>& files) {
    std::string text = std::string(root_prefix) + shop_root + "\r\n";
    text.reserve(files.size() * 110);
    // Written in the order given, which must be by path for read to accept the list. A path with a
    // line break is left out, as it would split its line in two.
    for (const shop_file& file : files) {
        // Changed while it was read: its hash is of no stamp.
        if (file.size != file.stamp.size || file.path.find_first_of("\r\n") != std::string::npos)
            continue;
        append_number(text, file.stamp.size);
        text += '\t';
        append_number(text, file.stamp.changed);
        text += '\t';
        text += file.sha256;
        text += '\t';
        text += file.path;
        text += "\r\n";
    }
    return text;
}

void save_hash_cache(const std::string& path, const std::string& shop_root,
                     const std::vector<shop_file>& files) {
    try {
        save_file(path, hash_cache_text(shop_root, files));
    } catch (const error&) {
        // The next publish reads every file again.
    }
}

cached_shop_files read_shop_files_cached(const std::string& shop_root,
                                         const std::string& program_dir,
                                         const std::string& cache_path, bool read_all) {
    // Declared before the future that fills it: if listing the folders throws, the future is
    // destroyed first and waits for the read to end.
    hash_cache cache;
    // The cache is read while the folders are.
    std::future<void> kept;
    if (!read_all)
        kept = std::async(std::launch::async | std::launch::deferred,
                          [&] { cache.read(cache_path, shop_root); });
    std::vector<stamped_file> published = published_files(shop_root, program_dir);
    // The cache must be complete before known is asked. A read that was deferred runs here; with
    // read_all there is none, and the cache stays empty.
    if (kept.valid())
        kept.get();
    std::atomic<std::size_t> found = 0;
    cached_shop_files read;
    read.files = read_shop_files(shop_root, std::move(published),
                                 [&](const stamped_file& file) -> std::optional<std::string_view> {
                                     const std::optional<std::string_view> sha256 =
                                         cache.known(file.name, file.stamp);
                                     if (sha256)
                                         found.fetch_add(1, std::memory_order_relaxed);
                                     return sha256;
                                 });
    // Every file was answered from the list, and the list has no lines beyond them, such as one of
    // a deleted file. Saving it again would change nothing.
    if (found == read.files.size() && cache.holds_only(read.files.size()))
        return read;
    // Saved at once, so the save's time stays close to the reading's: the
    // line of a file changed just before is not trusted. Where no thread can
    // be started the save is left out, and the next publish reads again.
    std::string text = hash_cache_text(shop_root, read.files);
    // The task owns its path and text, since it may still run after this function has returned.
    read.cache_saved = std::async(std::launch::async | std::launch::deferred,
                                  [cache_path, text = std::move(text)] {
                                      try {
                                          save_file(cache_path, text);
                                      } catch (const error&) {
                                          // The next publish reads every file again.
                                      }
                                  });
    return read;
}

} // namespace korvana
