/*
 * Converts between Windows-1252, UTF-8 and UTF-16 by way of single code points. Code-page bytes go
 * through one table for 0x80-0x9F, read forwards for decoding and searched backwards for encoding,
 * so both directions agree. All UTF-8 input passes through next_code_point, which reports bad
 * sequences as U+FFFD instead of failing; the two validity checks tell that apart from a real
 * U+FFFD by looking at the bytes. Characters the code page lacks travel as decimal references,
 * which only cp1252_to_display turns back into characters.
 */
#include "store/codec.h"

#include <array>
#include <cstdint>

namespace korvana {
namespace {

// Code points of the bytes 0x80-0x9F.
constexpr std::array<char32_t, 32> high_table = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Outside 0x80-0x9F the code page has the same values as Unicode, so the byte is its own code
// point.
char32_t code_point_of(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F)
        return high_table[byte - 0x80];
    return byte;
}

// The lead byte carries the top bits, each following byte six more: U+20AC takes the third branch
// and becomes E2 82 AC. Surrogates are not refused here, so callers must not pass them.
void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes one UTF-8 sequence at `pos`, advancing it; U+FFFD for an invalid one.
char32_t next_code_point(std::string_view s, std::size_t& pos) {
    // At least one byte is consumed whatever it holds, so loops over pos always end. The caller
    // must make sure that pos is inside the text.
    const auto lead = static_cast<unsigned char>(s[pos++]);
    if (lead < 0x80)
        return lead;
    int extra = 0;
    char32_t cp = 0;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        cp = lead & 0x07;
    } else {
        return 0xFFFD;
    }
    for (int i = 0; i < extra; ++i) {
        // The byte that breaks the sequence is not consumed and is read as the next lead: C3 41
        // gives U+FFFD and then "A".
        if (pos >= s.size() || (static_cast<unsigned char>(s[pos]) & 0xC0) != 0x80)
            return 0xFFFD;
        cp = (cp << 6) | (static_cast<unsigned char>(s[pos++]) & 0x3F);
    }
    // The smallest code point that needs 0, 1, 2 or 3 further bytes. Anything lower is an overlong
    // form, such as C0 80 for zero, and counts as invalid like surrogates and values above
    // U+10FFFF.
    static constexpr char32_t smallest[] = {0, 0x80, 0x800, 0x10000};
    if (cp < smallest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0xFFFD;
    return cp;
}

// The byte of a code point, or -1 when the code page has none.
int byte_of(char32_t cp) {
    // U+0080 to U+009F are left to the table, which holds only five of them; U+0080 itself has no
    // byte, as 0x80 is the euro sign.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<int>(cp);
    for (std::size_t i = 0; i < high_table.size(); ++i)
        if (high_table[i] == cp)
            return static_cast<int>(0x80 + i);
    return -1;
}

// The character of a reference "&#N;" at `pos` that utf8_to_cp1252 would
// write for it (N decimal without leading zeros, a printable character the
// code page lacks); sets `length` to the reference's length. 0 otherwise.
char32_t written_reference_at(std::string_view s, std::size_t pos, std::size_t& length) {
    if (s.substr(pos, 2) != "&#" || pos + 2 >= s.size() || s[pos + 2] == '0')
        return 0;
    char32_t cp = 0;
    std::size_t end = pos + 2;
    // Takes at most seven digits, enough for the largest code point, 1114111, and too few to
    // overflow. An eighth digit then stands where ";" is required and the reference is refused.
    for (; end < s.size() && s[end] >= '0' && s[end] <= '9' && end - pos < 9; ++end)
        cp = cp * 10 + static_cast<char32_t>(s[end] - '0');
    if (end == pos + 2 || end >= s.size() || s[end] != ';')
        return 0;
    // A character with a byte of its own is refused: "&#8364;" stays as text, because shown as the
    // euro sign it would be written back as byte 0x80 and the original bytes would be lost.
    if (cp < 0xA0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) || byte_of(cp) >= 0)
        return 0;
    length = end + 1 - pos;
    return cp;
}

} // namespace

std::string cp1252_to_display(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (std::size_t pos = 0; pos < bytes.size();) {
        std::size_t length = 0;
        // Zero means no reference; length is set only when there is one.
        if (const char32_t cp = written_reference_at(bytes, pos, length)) {
            append_utf8(out, cp);
            pos += length;
        } else {
            append_utf8(out, code_point_of(static_cast<unsigned char>(bytes[pos++])));
        }
    }
    return out;
}

std::string cp1252_to_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (char c : bytes)
        append_utf8(out, code_point_of(static_cast<unsigned char>(c)));
    return out;
}

std::string utf8_to_cp1252(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        // An invalid sequence arrives as U+FFFD, has no byte and is written as "&#65533;".
        const char32_t cp = next_code_point(utf8, pos);
        const int byte = byte_of(cp);
        if (byte >= 0)
            out += static_cast<char>(byte);
        else
            out += "&#" + std::to_string(static_cast<std::uint32_t>(cp)) + ";";
    }
    return out;
}

bool is_multibyte_utf8(std::string_view bytes) {
    bool multibyte = false;
    for (std::size_t pos = 0; pos < bytes.size();) {
        const std::size_t start = pos;
        const char32_t cp = next_code_point(bytes, pos);
        const std::string_view sequence = bytes.substr(start, pos - start);
        // U+FFFD is an error only if the bytes read are not its own proper encoding, EF BF BD.
        if (cp == 0xFFFD && sequence != "\xEF\xBF\xBD")
            return false;
        multibyte = multibyte || sequence.size() > 1;
    }
    return multibyte;
}

bool is_valid_utf8(std::string_view bytes) {
    for (std::size_t pos = 0; pos < bytes.size();) {
        const std::size_t start = pos;
        if (next_code_point(bytes, pos) == 0xFFFD &&
            bytes.substr(start, pos - start) != "\xEF\xBF\xBD")
            return false;
    }
    return true;
}

namespace {

// The code points of UTF-16 units as UTF-8; nullopt for a lone surrogate.
template <typename unit_at>
std::optional<std::string> units_to_utf8(std::size_t count, unit_at unit) {
    std::string out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        char32_t cp = unit(i);
        // A low half is legal only right after a high one, and the pair branch below consumes
        // those, so one met here stands alone.
        if (cp >= 0xDC00 && cp <= 0xDFFF)
            return std::nullopt;
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (i + 1 >= count)
                return std::nullopt;
            const char32_t low = unit(i + 1);
            if (low < 0xDC00 || low > 0xDFFF)
                return std::nullopt;
            // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            ++i;
        }
        append_utf8(out, cp);
    }
    return out;
}

} // namespace

std::optional<std::string> utf16_to_utf8(std::string_view bytes, bool big_endian) {
    if (bytes.size() % 2 != 0)
        return std::nullopt;
    return units_to_utf8(bytes.size() / 2, [&](std::size_t i) {
        const auto first = static_cast<unsigned char>(bytes[2 * i]);
        const auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
        // The bytes AC 20 are U+20AC in little-endian order and U+AC20 in big-endian order.
        return static_cast<char32_t>(big_endian ? (first << 8) | second : (second << 8) | first);
    });
}

std::optional<std::string> utf16_to_utf8(std::u16string_view utf16) {
    return units_to_utf8(utf16.size(), [&](std::size_t i) { return char32_t{utf16[i]}; });
}

std::u16string utf8_to_utf16(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        const char32_t cp = next_code_point(utf8, pos);
        // next_code_point never returns a surrogate, so a single unit here cannot be mistaken for
        // half of a pair.
        if (cp < 0x10000) {
            out += static_cast<char16_t>(cp);
        } else {
            out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        }
    }
    return out;
}

std::string text_to_path(std::string_view text) {
    // References such as "&#10003;" stay as written and become part of the path in that form.
    return cp1252_to_utf8(text);
}

} // namespace korvana
