/*
 * Compares the digest of a file read in pieces with sha256_hex over the same bytes in memory.
 * digest_of_file hands the first piece to a callback and returns size and hash; a missing path or
 * a folder raises the file_open error.
 */
#include "message_helpers.h"
#include "store/error.h"
#include "store/file_digest.h"
#include "store/sha256.h"

#include "file_helpers.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace korvana::test {
namespace {

// Pieces end anywhere in a file: the digest is that of all its bytes, and the
// first piece is the file's start.
TEST(file_digest, is_the_digest_of_all_bytes_whatever_the_pieces) {
    temp_folder dir;
    // The sizes sit around the piece boundary: empty, a single byte, one below, exact, one above,
    // and three full pieces with a tail of 17.
    for (const std::size_t size :
         {std::size_t{0}, std::size_t{1}, digest_piece_size - 1, digest_piece_size,
          digest_piece_size + 1, 3 * digest_piece_size + 17}) {
        std::string bytes(size, '\0');
        // i * 7 alone repeats every 256 bytes; i / 251 shifts the pattern, so byte 256 is 1 where
        // byte 0 is 0.
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<char>(i * 7 + i / 251);
        write_bytes(dir.file("f"), bytes);
        std::string first;
        int calls = 0;
        const file_digest digest = digest_of_file(dir.file("f"), [&](std::string_view piece) {
            first = piece;
            ++calls;
        });
        EXPECT_EQ(digest.size, size);
        EXPECT_EQ(digest.sha256, sha256_hex(bytes)) << size;
        EXPECT_EQ(first, bytes.substr(0, digest_piece_size)) << size;
        // The callback runs once even for an empty file, with an empty piece.
        EXPECT_EQ(calls, 1);
    }
}

TEST(file_digest, fails_with_the_file_open_error) {
    temp_folder dir;
    std::filesystem::create_directory(native_path(dir.file("folder")));
    for (const std::string& path : {dir.file("missing"), dir.file("folder")}) {
        try {
            digest_of_file(path);
            ADD_FAILURE() << path;
        } catch (const error& e) {
            EXPECT_EQ(e.kind(), error_kind::file_open);
            EXPECT_EQ(first_line(e.what()), "Cannot open file " + path);
        }
    }
}

} // namespace
} // namespace korvana::test
