/*
 * Checks SHA-256 against known digests, in one call and in pieces, and base64 in both directions.
 * allow_sha_extensions is a switch that outlasts the call, so tests that turn it off turn it on
 * again for those that follow.
 */
#include "publish/base64.h"
#include "store/sha256.h"

#include <gtest/gtest.h>

namespace korvana::test {
namespace {

// The FIPS 180-4 examples, and lengths around the padding's block boundary;
// with the processor's SHA extensions where it has them, and without.
class sha256_test : public ::testing::TestWithParam<bool> {
protected:
    sha256_test() { allow_sha_extensions(GetParam()); }
    ~sha256_test() override { allow_sha_extensions(true); }
};

TEST_P(sha256_test, gives_the_known_digests) {
    // Padding adds one byte and an 8-byte length: 55 bytes just fill a 64-byte block, 56 need a
    // second one, and 64 leave the padding a block of its own.
    const struct {
        std::string input;
        const char* digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
        {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
        {std::string("\0\xff", 2),
         "06eb7d6a69ee19e5fbdf749018d3d2abfa04bcbd1365db312eb86dc7169389b8"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sha256_hex(c.input), c.digest) << c.input.size();
        // In uneven pieces, as a file read in chunks gives them.
        for (std::size_t piece : {1u, 7u, 63u, 65u}) {
            // A hasher serves one digest: add for each piece, then finish. For the empty input the
            // loop does not run, so finish must work without any add.
            sha256_hasher hasher;
            for (std::size_t at = 0; at < c.input.size(); at += piece)
                hasher.add(std::string_view(c.input).substr(at, piece));
            EXPECT_EQ(hex_of(hasher.finish()), c.digest) << c.input.size() << " by " << piece;
        }
    }
}

// Both ways give the same digest of every length up to a few blocks, of
// bytes of every value.
TEST(sha256, with_and_without_the_extensions_alike) {
    std::string bytes;
    // Multiplying by 131 alone would repeat every 256 bytes; i / 7 shifts the pattern, so that
    // blocks differ.
    for (int i = 0; i < 700; ++i)
        bytes += static_cast<char>((i * 131 + i / 7) & 0xFF);
    for (std::size_t size = 0; size <= bytes.size(); ++size) {
        const std::string_view part = std::string_view(bytes).substr(0, size);
        allow_sha_extensions(false);
        const std::string portable = sha256_hex(part);
        // Turned on before the ASSERT, which leaves the test at the first mismatch.
        allow_sha_extensions(true);
        ASSERT_EQ(sha256_hex(part), portable) << size;
    }
}

INSTANTIATE_TEST_SUITE_P(extensions, sha256_test, ::testing::Bool());

TEST(base64, encodes_and_decodes_with_and_without_padding) {
    // The last case needs its length given to keep the trailing zero byte, and its slashes show
    // the standard alphabet.
    const struct {
        std::string bytes;
        const char* padded;
        const char* unpadded;
    } cases[] = {{"", "", ""},
                 {"f", "Zg==", "Zg"},
                 {"fo", "Zm8=", "Zm8"},
                 {"foo", "Zm9v", "Zm9v"},
                 {"foob", "Zm9vYg==", "Zm9vYg"},
                 {std::string("\xff\xfe\x00", 3), "//4A", "//4A"}};
    for (const auto& c : cases) {
        EXPECT_EQ(base64_encode(c.bytes), c.padded);
        EXPECT_EQ(base64_encode(c.bytes, false), c.unpadded);
        EXPECT_EQ(base64_decode(c.padded), c.bytes);
        EXPECT_EQ(base64_decode(c.unpadded), c.bytes);
    }
    // A single character holds only 6 bits, less than a byte; foreign characters and blanks are
    // refused, not skipped.
    for (const char* broken : {"Z", "Zm9v!", "Zm 9"})
        EXPECT_EQ(base64_decode(broken), std::nullopt) << broken;
}

} // namespace
} // namespace korvana::test
