#pragma once
// SHA-256 (FIPS 180-4): the publish manifest, host key fingerprints and the
// remembered state of the shop files.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace korvana {

using sha256_digest = std::array<std::uint8_t, 32>;

sha256_digest sha256(std::string_view bytes);
// The digest as 64 lower-case hexadecimal digits.
std::string sha256_hex(std::string_view bytes);

} // namespace korvana
