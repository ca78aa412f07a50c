#include "store/settings.h"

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

// The lines of a settings file. A UTF-8 byte-order mark (as Windows editors
// may write) is kept apart and written back as it was; NUL bytes stay in
// their lines so that nothing after them is lost on the next write.
struct ini_text {
    std::string mark;
    std::vector<std::string> lines;
};

ini_text parse_ini(std::string_view bytes) {
    constexpr std::string_view utf8_mark = "\xEF\xBB\xBF";
    ini_text ini;
    if (bytes.starts_with(utf8_mark)) {
        ini.mark = utf8_mark;
        bytes.remove_prefix(utf8_mark.size());
    }
    ini.lines = split_line_breaks(bytes);
    return ini;
}

// The file's lines; none for a missing file, nullopt for one that exists but
// cannot be read.
std::optional<ini_text> try_read_ini(const std::string& path) {
    if (!file_exists(path))
        return ini_text{};
    try {
        return parse_ini(read_file(path));
    } catch (const error&) {
        return std::nullopt;
    }
}

// Reading never fails: a file that is missing or unreadable has no keys.
ini_text read_for_lookup(const std::string& path) {
    return try_read_ini(path).value_or(ini_text{});
}

// A write keeps every other line, so a file that exists but cannot be read
// is refused instead of being replaced by the one new key.
ini_text read_for_update(const std::string& path) {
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
    const auto lines = read_for_lookup(path_).lines;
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
    if (!fits_on_a_line(section) || !fits_on_a_line(key) || !fits_on_a_line(value))
        throw settings_error(path_);
    auto ini = read_for_update(path_);
    auto& lines = ini.lines;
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
        save_file(path_, ini.mark + join_lines(lines));
    } catch (const error&) {
        throw settings_error(path_);
    }
}

void settings_file::write_number_setting(std::string_view section, std::string_view key,
                                         std::int32_t value) {
    write_setting(section, key, format_integer(value));
}

} // namespace korvana
