#pragma once
// A file's size and SHA-256 read in pieces, so that a file of any size costs
// no more memory than a piece; and the digests of files seen before, kept by
// path with the stamp the file had then.

#include "store/files.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace korvana {

struct file_digest {
    std::uint64_t size = 0;
    std::string sha256; // 64 lower-case hexadecimal digits
};

// The digest of the file's bytes; `first_piece`, when given, is shown the
// first piece read (the whole file when it is small), e.g. for its header.
// file_open_error when the file cannot be opened or read.
file_digest digest_of_file(const std::string& path,
                           const std::function<void(std::string_view)>& first_piece = {});

// The bytes a piece holds: the first piece of most pictures is all of them.
constexpr std::size_t digest_piece_size = 1 << 16;

// The SHA-256 of files seen before, by path, with the stamp each had then: a
// file whose stamp is unchanged is not read again. Safe to share between
// threads.
class file_hashes {
public:
    // The kept hash, or the file read and hashed (and kept) when its stamp
    // has changed; file_open_error when it cannot be read.
    std::string sha256_of(const std::string& path, const file_stamp& stamp);
    // The hash kept for the file with this stamp, if any.
    std::optional<std::string> known(const std::string& path, const file_stamp& stamp);
    // The hash of the file's bytes, read by the caller while it had `stamp`.
    void remember(const std::string& path, const file_stamp& stamp, const std::string& sha256);

private:
    struct hashed {
        file_stamp stamp;
        std::string sha256;
    };
    // Split by path, so that threads hashing different files rarely wait.
    struct shard {
        std::shared_mutex mutex;
        std::unordered_map<std::string, hashed> known;
    };
    shard& shard_of(const std::string& path);
    std::array<shard, 16> shards_;
};

} // namespace korvana
