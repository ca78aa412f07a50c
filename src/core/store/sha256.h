#pragma once
// SHA-256 (FIPS 180-4): the publish manifest, host key fingerprints and the
// remembered state of the shop files.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace korvana {

using sha256_digest = std::array<std::uint8_t, 32>;

// The digest of bytes given in pieces, for a file read in chunks.
class sha256_hasher {
public:
    sha256_hasher();
    void add(std::string_view bytes);
    // The digest of everything added; the hasher is used up.
    sha256_digest finish();

private:
    std::array<std::uint32_t, 8> state_;
    std::array<unsigned char, 64> block_{};
    std::size_t in_block_ = 0;
    std::uint64_t length_ = 0;
};

sha256_digest sha256(std::string_view bytes);
// The digest as 64 lower-case hexadecimal digits.
std::string sha256_hex(std::string_view bytes);
std::string hex_of(const sha256_digest& digest);

// For tests: whether the processor's SHA extensions are used where it has
// them (the default), or the portable code always.
void allow_sha_extensions(bool allowed);

} // namespace korvana
