#include "publish/hash_cache.h"

#include "store/error.h"
#include "store/file_digest.h"
#include "store/files.h"

#include <charconv>
#include <chrono>
#include <filesystem>
#include <future>
#include <utility>

namespace korvana {
namespace {

constexpr std::string_view root_prefix = "Ordner: ";

// A change this close to the list's save may not have moved the time.
const std::int64_t racy_margin =
    std::chrono::duration_cast<std::filesystem::file_time_type::duration>(std::chrono::seconds(2))
        .count();

template <typename Number> bool read_number(std::string_view text, Number& into) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), into);
    return ec == std::errc() && end == text.data() + text.size();
}

// "<size>\t<changed>\t<sha256>\t<path>": the path last, so it may hold a tab.
bool read_line(std::string_view line, std::int64_t trusted_before, const std::string& shop_root,
               file_hashes& hashes) {
    const std::size_t a = line.find('\t');
    const std::size_t b = a == std::string_view::npos ? a : line.find('\t', a + 1);
    const std::size_t c = b == std::string_view::npos ? b : line.find('\t', b + 1);
    if (c == std::string_view::npos || c - b - 1 != 64 || c + 1 == line.size())
        return false;
    file_stamp stamp;
    if (!read_number(line.substr(0, a), stamp.size) ||
        !read_number(line.substr(a + 1, b - a - 1), stamp.changed) ||
        stamp.changed >= trusted_before)
        return false;
    const std::string_view sha = line.substr(b + 1, 64);
    if (sha.find_first_not_of("0123456789abcdef") != std::string_view::npos)
        return false;
    hashes.remember(local_path_of(shop_root, line.substr(c + 1)), stamp, std::string(sha));
    return true;
}

} // namespace

void read_hash_cache(const std::string& path, const std::string& shop_root, file_hashes& hashes) {
    const std::optional<file_stamp> saved = stamp_of(path);
    if (!saved)
        return;
    std::string text;
    try {
        text = read_file(path);
    } catch (const error&) {
        return;
    }
    const std::int64_t trusted_before = saved->changed - racy_margin;
    std::string_view rest = text;
    bool first = true;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        if (end == std::string_view::npos)
            return; // cut short
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (std::exchange(first, false)) {
            if (line.substr(0, root_prefix.size()) != root_prefix ||
                line.substr(root_prefix.size()) != shop_root)
                return;
            continue;
        }
        read_line(line, trusted_before, shop_root, hashes);
    }
}

std::string hash_cache_text(const std::string& shop_root, const std::vector<shop_file>& files) {
    std::string text = std::string(root_prefix) + shop_root + "\r\n";
    text.reserve(files.size() * 110);
    for (const shop_file& file : files) {
        // Changed while it was read: its hash is of no stamp.
        if (file.size != file.stamp.size || file.path.find_first_of("\r\n") != std::string::npos)
            continue;
        text += std::to_string(file.stamp.size);
        text += '\t';
        text += std::to_string(file.stamp.changed);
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

std::vector<shop_file> read_shop_files_cached(const std::string& shop_root,
                                              const std::string& program_dir,
                                              const std::string& cache_path, bool read_all) {
    file_hashes hashes;
    // The cache is read while the folders are.
    std::future<void> kept;
    if (!read_all)
        kept =
            std::async(std::launch::async, [&] { read_hash_cache(cache_path, shop_root, hashes); });
    std::vector<stamped_file> published = published_files(shop_root, program_dir);
    if (kept.valid())
        kept.get();
    std::vector<shop_file> files = read_shop_files(shop_root, std::move(published), hashes);
    save_hash_cache(cache_path, shop_root, files);
    return files;
}

} // namespace korvana
