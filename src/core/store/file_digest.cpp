/*
 * Hashes files piece by piece and keeps the results by path and stamp. sha256_of asks known first,
 * and only on a miss reads the file through digest_of_file and hands the result to remember. No
 * lock is held while a file is read, so two threads that miss the same path may both hash it.
 */
#include "store/file_digest.h"

#include "store/error.h"
#include "store/sha256.h"

#include <cstdio>
#include <memory>
#include <mutex>

namespace korvana {

file_digest digest_of_file(const std::string& path,
                           const std::function<void(std::string_view)>& first_piece) {
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(open_for_reading(path),
                                                               &std::fclose);
    if (!file)
        throw file_open_error(path);
    // The pieces go straight into this buffer: no stream buffer besides it.
    std::setvbuf(file.get(), nullptr, _IONBF, 0);
    std::array<char, digest_piece_size> piece; // filled by each read, not cleared
    sha256_hasher hasher;
    std::uint64_t size = 0;
    while (const std::size_t n = std::fread(piece.data(), 1, piece.size(), file.get())) {
        const std::string_view bytes(piece.data(), n);
        // The view is valid only during the call; the next read overwrites the buffer.
        if (size == 0 && first_piece)
            first_piece(bytes);
        hasher.add(bytes);
        size += n;
    }
    // fread gives 0 at the end and on failure alike; only this check keeps a partial hash from
    // being returned.
    if (std::ferror(file.get()))
        throw file_open_error(path);
    // An empty file still gets its one call, with an empty view.
    if (size == 0 && first_piece)
        first_piece({});
    return {size, hex_of(hasher.finish())};
}

file_hashes::shard& file_hashes::shard_of(const std::string& path) {
    return shards_[std::hash<std::string>{}(path) % shards_.size()];
}

std::optional<std::string> file_hashes::known(const std::string& path, const file_stamp& stamp) {
    shard& part = shard_of(path);
    const std::shared_lock lock(part.mutex);
    if (const auto found = part.known.find(path);
        found != part.known.end() && found->second.stamp == stamp)
        return found->second.sha256;
    return std::nullopt;
}

std::string file_hashes::sha256_of(const std::string& path, const file_stamp& stamp) {
    if (auto sha = known(path, stamp))
        return std::move(*sha);
    std::string sha = digest_of_file(path).sha256;
    remember(path, stamp, sha);
    return sha;
}

// The stamp must be taken before the reading: taken afterwards, it could pair the old bytes' hash
// with a changed file.
void file_hashes::remember(const std::string& path, const file_stamp& stamp,
                           const std::string& sha256) {
    shard& part = shard_of(path);
    const std::unique_lock lock(part.mutex);
    part.known[path] = {stamp, sha256};
}

} // namespace korvana
