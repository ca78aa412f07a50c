#pragma once
// Windows-1252 text <-> UTF-8. The only place where bytes of the code page
// become Unicode and back.

#include <optional>
#include <string>
#include <string_view>

namespace korvana {

// Every byte 0-255 has a character, so cp1252_to_utf8 followed by
// utf8_to_cp1252 gives the bytes back unchanged. The five bytes the code page
// leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 controls of the
// same value, as Windows does.
std::string cp1252_to_utf8(std::string_view bytes);

// A character outside the code page becomes a numeric character reference
// ("&#8364;" style), an invalid UTF-8 sequence the reference of U+FFFD.
std::string utf8_to_cp1252(std::string_view utf8);

// What an editor puts before a file it saves as UTF-8 with a byte-order mark.
inline constexpr std::string_view utf8_byte_order_mark = "\xEF\xBB\xBF";

// Code-page text as the program's own lists and editors show it: as
// cp1252_to_utf8, with every reference of a character the code page lacks, in
// the form utf8_to_cp1252 writes it ("&#10003;"), shown as that character.
// utf8_to_cp1252 gives the same bytes back.
std::string cp1252_to_display(std::string_view bytes);

// True for text that is valid UTF-8 and holds at least one multi-byte
// sequence: text that cannot be meant as code-page bytes.
bool is_multibyte_utf8(std::string_view bytes);

// True for text that is valid UTF-8 (plain ASCII included).
bool is_valid_utf8(std::string_view bytes);

// UTF-16 text (without its byte-order mark) as UTF-8; nullopt for an odd
// number of bytes or a lone surrogate.
std::optional<std::string> utf16_to_utf8(std::string_view bytes, bool big_endian);
std::optional<std::string> utf16_to_utf8(std::u16string_view utf16);

// UTF-8 text as UTF-16; an invalid sequence becomes U+FFFD.
std::u16string utf8_to_utf16(std::string_view utf8);

// Code-page text that becomes part of a path: paths are UTF-8 on every
// platform.
std::string text_to_path(std::string_view text);

} // namespace korvana
