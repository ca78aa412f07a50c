/*
 * Writes the shop's script files from texts and record lists, and parses them back into the same
 * plain lines. Both directions share one escaping, applied when a text is quoted and undone when
 * it is unquoted. A record list's script is built as one block of bytes, whose size is worked out
 * before anything is written. The saves collect a script and its working copy in one batch and
 * then publish it; the readers check a whole file before they replace the caller's lines.
 */
#include "shop/script_files.h"

#include "store/in_parts.h"
#include "store/memo_text.h"
#include "store/reused_text.h"
#include "store/text_rules.h"

#include <algorithm>
#include <cstddef>
#include <future>
#include <optional>
#include <vector>

namespace korvana {

namespace {

bool is_blank(std::string_view line) {
    return trim_blanks(line).empty();
}

std::string quoted(std::string_view text, std::string_view tail) {
    std::string line = "'";
    line += escape_script_text(text);
    line += '\'';
    line += tail;
    return line;
}

// The text of a line "'" text "'" tail, blanks allowed outside the quotes, or
// nothing.
std::optional<std::string> unquoted(std::string_view line, std::string_view tail) {
    // Blanks are trimmed around the whole line and again between the closing apostrophe and the
    // tail, so " 'a' , " is accepted with the tail ",".
    line = trim_blanks(line);
    if (!line.ends_with(tail))
        return std::nullopt;
    line = trim_blanks(line.substr(0, line.size() - tail.size()));
    // At least two characters are needed, otherwise a single apostrophe would pass as both the
    // opening and the closing one.
    if (line.size() < 2 || line.front() != '\'' || line.back() != '\'')
        return std::nullopt;
    return unescape_script_text(line.substr(1, line.size() - 2));
}

// Indexes count from 0, the lines named in messages from 1.
std::string line_number(std::size_t index) {
    return std::to_string(index + 1);
}

std::string in_quotes(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// The indexes of the header and of the last non-blank line, after checking
// that the first non-blank line is the header.
struct content_range {
    std::size_t first, last;
};
content_range find_content(const std::vector<std::string_view>& lines, std::string_view header,
                           const std::string& file) {
    std::size_t first = 0;
    while (first < lines.size() && is_blank(lines[first]))
        ++first;
    if (first == lines.size())
        throw file_shape_error(file, "Sie ist leer.");
    if (trim_blanks(lines[first]) != header)
        throw file_shape_error(file, "Zeile " + line_number(first) + " lautet nicht " +
                                         in_quotes(header) + ".");
    std::size_t last = lines.size() - 1;
    // Needs no lower bound: the header is not blank, so the loop stops there at the latest. A
    // result with `last` equal to `first` means that nothing follows the header.
    while (is_blank(lines[last]))
        --last;
    return {first, last};
}

} // namespace

std::string escape_script_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c == '\\' || c == '\'')
            out += '\\';
        out += c;
    }
    return out;
}

std::string unescape_script_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The backslash is skipped and the character after it copied at once, so an escaped
        // backslash cannot start another pair: two backslashes and an apostrophe give one
        // backslash and the apostrophe. A backslash before any other character, or at the very
        // end, is kept.
        if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == '\\' || text[i + 1] == '\''))
            ++i;
        out += text[i];
    }
    return out;
}

line_list welcome_script_lines(std::string_view welcome_text) {
    return line_list({std::string(welcome_header), quoted(welcome_text, ";")});
}

line_list array_script_lines(std::string_view header, const line_list& records) {
    std::vector<std::string> lines;
    // Two more than the records, for the header and the footer.
    lines.reserve(records.lines().size() + 2);
    lines.emplace_back(header);
    const auto& items = records.lines();
    for (std::size_t i = 0; i < items.size(); ++i)
        lines.push_back(quoted(items[i], i + 1 < items.size() ? "," : ""));
    lines.emplace_back(array_footer);
    return line_list(std::move(lines));
}

namespace {

// Fewer records a part are quoted sooner than a thread starts.
constexpr std::size_t records_a_part = 20'000;

// Whether a record holds a backslash or an apostrophe (nearly none does).
// Two single-character finds (memchr): find_first_of tries both per byte.
bool needs_escapes(std::string_view text) {
    return text.find('\\') != text.npos || text.find('\'') != text.npos;
}

// The bytes of a record as a line of the array: between apostrophes,
// escaped, a comma after all but the last.
std::size_t quoted_size(std::string_view text, bool last) {
    // The 4 bytes are two apostrophes, CR and LF, the fifth is the comma: "ab" takes 7 bytes, or 6
    // as the last record. This must match what put_quoted writes byte for byte, since the places
    // of the parts are computed from it.
    return (needs_escapes(text) ? escape_script_text(text).size() : text.size()) + (last ? 4 : 5);
}

// Writes without checking for room and returns the place after the last byte, where the next
// record goes.
char* put_quoted(char* out, std::string_view text, bool last) {
    *out++ = '\'';
    if (needs_escapes(text)) {
        const std::string escaped = escape_script_text(text);
        out = std::copy(escaped.begin(), escaped.end(), out);
    } else {
        out = std::copy(text.begin(), text.end(), out);
    }
    *out++ = '\'';
    if (!last)
        *out++ = ',';
    *out++ = '\r';
    *out++ = '\n';
    return out;
}

} // namespace

// A long list is quoted in parts at once, each straight into its place: the
// parts' sizes first, then their bytes.
std::string array_script_bytes(std::string_view header, const line_list& records) {
    const auto& items = records.lines();
    const std::size_t parts = parts_for(items.size(), records_a_part);
    // The end of one part is the start of the next: 50,000 records in 3 parts begin at 0, 16,666
    // and 33,333.
    const auto first_of = [&](std::size_t part) { return items.size() * part / parts; };
    std::vector<std::size_t> offsets(parts + 1, 0); // of each part, then of the footer
    // Each part stores its size one slot further on, in a slot no other part touches; the sums
    // below turn the sizes into places.
    in_parts(parts, [&](std::size_t part) {
        std::size_t size = 0;
        for (std::size_t i = first_of(part); i < first_of(part + 1); ++i)
            size += quoted_size(items[i], i + 1 == items.size());
        offsets[part + 1] = size;
    });
    // The first part begins after the header and its CR LF.
    offsets[0] = header.size() + 2;
    // Running sums: "prod=new Array(" with its line end takes 17 bytes, so parts of 100 and 80
    // bytes begin at 17 and 117, and the footer at 197.
    for (std::size_t part = 1; part <= parts; ++part)
        offsets[part] += offsets[part - 1];
    // Exactly the final size, here 197 + 2 + 2 = 201. The text must not grow or move after this,
    // because the parts write through a plain pointer into it.
    std::string bytes = reused_text_of_size(offsets[parts] + array_footer.size() + 2);
    char* const start = bytes.data();
    std::copy(header.begin(), header.end(), start);
    std::copy_n("\r\n", 2, start + header.size());
    // Uses the same division as the pass that measured, so every part fills just its own stretch
    // and the parts can run at once.
    in_parts(parts, [&](std::size_t part) {
        char* out = start + offsets[part];
        for (std::size_t i = first_of(part); i < first_of(part + 1); ++i)
            out = put_quoted(out, items[i], i + 1 == items.size());
    });
    char* const footer = start + offsets[parts];
    std::copy(array_footer.begin(), array_footer.end(), footer);
    std::copy_n("\r\n", 2, footer + array_footer.size());
    return bytes;
}

void read_welcome_script(line_list& lines, const std::string& file) {
    // Refers to the lines held by `lines`, which is why that list is replaced only at the very
    // end, after every check has passed.
    const auto& all = lines.lines();
    const auto range = find_content(all, welcome_header, file);
    if (range.last == range.first)
        throw file_shape_error(file, "Die Zeile mit dem Text fehlt.");
    std::size_t text_index = range.first + 1;
    // Cannot run past the end: the last non-blank line lies after the header, as checked above.
    while (is_blank(all[text_index]))
        ++text_index;
    // The text has to be the last non-blank line too; blank lines after it do no harm.
    if (range.last != text_index)
        throw file_shape_error(file, "Nach dem Text in Zeile " + line_number(text_index) +
                                         " folgen weitere Zeilen.");
    auto text = unquoted(all[text_index], ";");
    if (!text)
        throw file_shape_error(file, "Zeile " + line_number(text_index) +
                                         " enthält nicht den Text in Apostrophen mit "
                                         "folgendem Semikolon.");
    lines = line_list({std::move(*text)});
}

void read_array_script(line_list& lines, std::string_view header, const std::string& file) {
    const auto& all = lines.lines();
    const auto range = find_content(all, header, file);
    if (range.last == range.first || trim_blanks(all[range.last]) != array_footer)
        throw file_shape_error(file,
                               "Die letzte Zeile lautet nicht " + in_quotes(array_footer) + ".");
    std::vector<std::string> records;
    for (std::size_t i = range.first + 1; i < range.last; ++i) {
        if (is_blank(all[i]))
            continue;
        // Tried with a comma first, then without one. Either form is accepted on every record, so
        // a missing comma or one after the last record is no error.
        auto record = unquoted(all[i], ",");
        if (!record)
            record = unquoted(all[i], "");
        if (!record)
            throw file_shape_error(file,
                                   "Zeile " + line_number(i) + " ist kein Eintrag in Apostrophen.");
        records.push_back(std::move(*record));
    }
    lines = line_list(std::move(records));
}

void save_welcome_text(const std::string& data_dir, const std::string& program_dir,
                       const std::vector<std::string>& memo_lines) {
    const std::string text = join_memo_lines(memo_lines);
    // Both files go into one batch: the script gets the quoted text, the working copy the plain
    // one.
    save_batch batch(places_of_shop(data_dir, program_dir), "Text");
    batch.write_lines(data_dir + std::string(welcome_script_file), welcome_script_lines(text));
    batch.write_lines(program_dir + std::string(welcome_working_copy), line_list({text}));
    batch.publish();
}

// The two texts are built at once, the script's in a thread of its own.
void add_record_list(save_batch& batch, const array_script& script, const std::string& data_dir,
                     const std::string& program_dir, const line_list& records) {
    // With both policies the library may also put the work off until get(), which gives the same
    // bytes. The lambda refers to `script` and `records`, so both must live until then; if
    // join_lines throws, the future's destructor first waits for a thread already started.
    std::future<std::string> script_bytes =
        std::async(std::launch::async | std::launch::deferred,
                   [&] { return array_script_bytes(script.header, records); });
    std::string working_copy = join_lines(records);
    // An error from building the script is thrown again by get(), before either file has been
    // added to the batch.
    batch.write(data_dir + std::string(script.script_file), script_bytes.get());
    batch.write(program_dir + std::string(script.working_copy), std::move(working_copy));
}

void save_record_list(const array_script& script, const std::string& data_dir,
                      const std::string& program_dir, const line_list& records) {
    save_batch batch(places_of_shop(data_dir, program_dir), std::string(script.save_name));
    // Adding and publishing are separate, so a larger save can add several lists and publish them
    // once.
    add_record_list(batch, script, data_dir, program_dir, records);
    batch.publish();
}

// `reason` is a whole sentence of its own, placed after the one that names the file.
error file_shape_error(const std::string& file, const std::string& reason) {
    return format_error("Die Datei " + file + " hat nicht den erwarteten Aufbau. " + reason);
}

} // namespace korvana
