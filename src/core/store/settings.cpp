#include "store/settings.h"

#include "store/codec.h"
#include "store/error.h"
#include "store/files.h"
#include "store/line_list.h"
#include "store/text_rules.h"

#include <optional>
#include <vector>

namespace korvana {
namespace {

constexpr std::size_t max_value_length = 2047;

char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

// The section name of a "[name]" line.
std::optional<std::string_view> section_of(std::string_view line) {
    line = trim_blanks(line);
    if (line.size() < 2 || line.front() != '[')
        return std::nullopt;
    const auto close = line.find(']');
    if (close == std::string_view::npos)
        return std::nullopt;
    return trim_blanks(line.substr(1, close - 1));
}

bool is_key_line(std::string_view line, std::string_view key) {
    const auto eq = line.find('=');
    return eq != std::string_view::npos && same_name(trim_blanks(line.substr(0, eq)), key);
}

std::string_view value_of(std::string_view line) {
    std::string_view value = trim_blanks(line.substr(line.find('=') + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return value;
}

struct section_range {
    std::size_t header; // index of the "[...]" line
    std::size_t end;    // one past its last line
};

std::optional<section_range> find_section(const std::vector<std::string>& lines,
                                          std::string_view section) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto name = section_of(lines[i]);
        if (!name || !same_name(*name, section))
            continue;
        std::size_t end = i + 1;
        while (end < lines.size() && !section_of(lines[end]))
            ++end;
        return section_range{i, end};
    }
    return std::nullopt;
}

// The refusal of a settings file the program cannot take over faithfully;
// nothing is written to it.
error unreadable_encoding(const std::string& path, const std::string& what) {
    return format_error("Die Einstellungsdatei " + path + " " + what +
                        "\rSie wurde nicht verändert. Speichern Sie sie im Editor als "
                        "\u201EANSI\u201C oder \u201EUnicode\u201C.");
}

enum class ini_encoding { utf8, utf16_le, utf16_be, other };

struct byte_order_mark {
    std::string_view bytes;
    ini_encoding encoding;
    std::string_view name;
};

// Longer marks first: the UTF-32 LE mark begins with the UTF-16 LE one.
constexpr std::string_view utf32_le_mark("\xFF\xFE\0\0", 4);
constexpr std::string_view utf32_be_mark("\0\0\xFE\xFF", 4);
constexpr byte_order_mark marks[] = {
    {utf32_le_mark, ini_encoding::other, "UTF-32"},
    {utf32_be_mark, ini_encoding::other, "UTF-32"},
    {utf8_byte_order_mark, ini_encoding::utf8, "UTF-8"},
    {"\xFF\xFE", ini_encoding::utf16_le, "UTF-16"},
    {"\xFE\xFF", ini_encoding::utf16_be, "UTF-16"},
    {"\x2B\x2F\x76", ini_encoding::other, "UTF-7"},
    {"\xF7\x64\x4C", ini_encoding::other, "UTF-1"},
    {"\xDD\x73\x66\x73", ini_encoding::other, "UTF-EBCDIC"},
    {"\x0E\xFE\xFF", ini_encoding::other, "SCSU"},
    {"\xFB\xEE\x28", ini_encoding::other, "BOCU-1"},
    {"\x84\x31\x95\x33", ini_encoding::other, "GB 18030"},
};

// The text of a file in Unicode with its mark, as UTF-8; refused when it is
// of another kind or broken.
std::string unicode_text(const std::string& path, std::string_view bytes,
                         const byte_order_mark& mark) {
    bytes.remove_prefix(mark.bytes.size());
    std::optional<std::string> utf8;
    switch (mark.encoding) {
    case ini_encoding::utf8:
        if (is_valid_utf8(bytes))
            utf8 = std::string(bytes);
        break;
    case ini_encoding::utf16_le:
    case ini_encoding::utf16_be:
        utf8 = utf16_to_utf8(bytes, mark.encoding == ini_encoding::utf16_be);
        break;
    case ini_encoding::other:
        throw unreadable_encoding(path, "ist in einer Kodierung gespeichert, die das Programm "
                                        "nicht lesen kann (" +
                                            std::string(mark.name) + ").");
    }
    if (!utf8)
        throw unreadable_encoding(path, "ist als " + std::string(mark.name) +
                                            " gekennzeichnet, enthält aber ungültige Zeichen.");
    return std::move(*utf8);
}

// The file's text in the form its lines are held in: UTF-8 on Windows, where
// a file without a mark is code-page text; the bytes as they are elsewhere,
// where folders are UTF-8 and other values code-page text. A file with a
// byte-order mark is converted to UTF-8.
std::string ini_text(const std::string& path, std::string bytes) {
    for (const byte_order_mark& mark : marks)
        if (bytes.starts_with(mark.bytes))
            return unicode_text(path, bytes, mark);
#ifdef _WIN32
    return cp1252_to_utf8(bytes);
#else
    return bytes;
#endif
}

// The bytes of the file for its held text: on Windows code-page text while
// every character fits the code page, UTF-8 with its mark once one does not
// (a folder of the user Şahin for instance); elsewhere the text itself.
std::string ini_file_bytes(const std::string& text) {
#ifdef _WIN32
    std::string code_page = utf8_to_cp1252(text);
    if (cp1252_to_utf8(code_page) == text)
        return code_page;
    return std::string(utf8_byte_order_mark) + text;
#else
    return text;
#endif
}

// A code-page value (a name, a server) in the held form, and back.
std::string held_from_text(std::string_view text) {
#ifdef _WIN32
    return cp1252_to_utf8(text);
#else
    return std::string(text);
#endif
}

std::string text_from_held(std::string_view held) {
#ifdef _WIN32
    return utf8_to_cp1252(held);
#else
    return std::string(held);
#endif
}

// The lines of a settings file; NUL bytes stay in their lines so that nothing
// after them is lost on the next write.
using ini_lines = std::vector<std::string>;

// The file's lines; none for a missing file, nullopt for one that exists but
// cannot be read. A file in an encoding that cannot be converted is refused.
std::optional<ini_lines> try_read_ini(const std::string& path) {
    if (!file_exists(path))
        return ini_lines{};
    std::string bytes;
    try {
        bytes = read_file(path);
    } catch (const error&) {
        return std::nullopt;
    }
    return split_line_breaks(ini_text(path, std::move(bytes)));
}

// Reading never fails: a file that is missing, unreadable or refused has no
// keys.
ini_lines read_for_lookup(const std::string& path) {
    try {
        return try_read_ini(path).value_or(ini_lines{});
    } catch (const error&) {
        return {};
    }
}

// A write keeps every other line, so a file that exists but cannot be read
// is refused instead of being replaced by the one new key.
ini_lines read_for_update(const std::string& path) {
    if (auto ini = try_read_ini(path))
        return std::move(*ini);
    throw settings_error(path);
}

// A line break or NUL in a name or value would split its line.
bool fits_on_a_line(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

// The default as the profile functions give it: without trailing blanks.
std::string_view default_value(std::string_view fallback) {
    fallback = fallback.substr(0, max_value_length);
    while (!fallback.empty() && fallback.back() == ' ')
        fallback.remove_suffix(1);
    return fallback;
}

} // namespace

std::string settings_file::read_setting(std::string_view section, std::string_view key,
                                        std::string_view fallback) const {
    return text_from_held(read_path_setting(section, key, held_from_text(fallback)));
}

std::string settings_file::read_path_setting(std::string_view section, std::string_view key,
                                             std::string_view fallback) const {
    const auto lines = read_for_lookup(path_);
    if (const auto range = find_section(lines, section)) {
        for (std::size_t i = range->header + 1; i < range->end; ++i) {
            if (is_key_line(lines[i], key))
                return std::string(value_of(lines[i]).substr(0, max_value_length));
        }
    }
    return std::string(default_value(fallback));
}

std::int32_t settings_file::read_number_setting(std::string_view section, std::string_view key,
                                                std::int32_t fallback) const {
    std::string text = read_setting(section, key, "");
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text.replace(0, 2, "$");
    return parse_integer(text, fallback);
}

void settings_file::write_setting(std::string_view section, std::string_view key,
                                  std::string_view value) {
    write_path_setting(section, key, held_from_text(value));
}

void settings_file::write_path_setting(std::string_view section, std::string_view key,
                                       std::string_view value) {
    if (!fits_on_a_line(section) || !fits_on_a_line(key) || !fits_on_a_line(value))
        throw settings_error(path_);
    auto lines = read_for_update(path_);
    const std::string entry = std::string(key) + "=" + std::string(value);
    if (const auto range = find_section(lines, section)) {
        std::size_t insert_at = range->header + 1;
        bool replaced = false;
        for (std::size_t i = range->header + 1; i < range->end; ++i) {
            if (is_key_line(lines[i], key)) {
                lines[i] = entry;
                replaced = true;
                break;
            }
            if (!trim_blanks(lines[i]).empty())
                insert_at = i + 1;
        }
        if (!replaced)
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insert_at), entry);
    } else {
        lines.push_back("[" + std::string(section) + "]");
        lines.push_back(entry);
    }
    try {
        save_file(path_, ini_file_bytes(join_lines(lines)));
    } catch (const error&) {
        throw settings_error(path_);
    }
}

void settings_file::write_number_setting(std::string_view section, std::string_view key,
                                         std::int32_t value) {
    write_setting(section, key, format_integer(value));
}

} // namespace korvana
