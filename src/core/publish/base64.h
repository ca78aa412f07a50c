#pragma once
// Base64 (RFC 4648), the form of keys in a known_hosts file and of key
// fingerprints.

#include <optional>
#include <string>
#include <string_view>

namespace korvana {

// With "=" padding unless `padded` is false (fingerprints are shown without).
std::string base64_encode(std::string_view bytes, bool padded = true);
// Nothing for text that is not base64; padding is optional.
std::optional<std::string> base64_decode(std::string_view text);

} // namespace korvana
