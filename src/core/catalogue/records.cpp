/*
 * Turns catalogue record lines into fields and back, builds the list lines shown for them, and
 * loads record files. The splitters work on views that next_field and category_fields cut from the
 * line, and copy the text when they fill a record. Splitting accepts short lines, while joining
 * writes the full set of separators, so a short line changes when it goes through both. List lines
 * put the number first and then blanks, and category_key_of relies on that when it cuts the key at
 * the first space.
 */
#include "catalogue/records.h"

#include "store/file_bytes.h"
#include "store/files.h"
#include "store/text_rules.h"

#include <algorithm>

namespace korvana {
namespace {

// The field before the first "|" of `rest`, stepping past it; a rest without
// "|" is the whole field.
std::string_view next_field(std::string_view& rest) {
    const auto bar = rest.find('|');
    const std::string_view field = rest.substr(0, bar);
    // After the last field `rest` becomes empty, so further calls give empty fields instead of
    // failing.
    rest = bar == std::string_view::npos ? std::string_view() : rest.substr(bar + 1);
    return field;
}

// Number and name, split at the last "|"; a line without "|" is all name.
std::pair<std::string_view, std::string_view> category_fields(std::string_view line) {
    const auto bar = line.rfind('|');
    if (bar == std::string_view::npos)
        return {{}, line};
    return {line.substr(0, bar), line.substr(bar + 1)};
}

std::size_t padding(std::size_t width, std::size_t length) {
    // Compared before subtracting, because the sizes are unsigned and a number longer than the
    // width would wrap to a huge count.
    return length < width ? width - length : 0;
}

std::string list_line(std::string_view number, std::size_t spaces, std::string_view name) {
    std::string line;
    line.reserve(number.size() + spaces + name.size());
    line += number;
    line.append(spaces, ' ');
    line += name;
    return line;
}

} // namespace

category_record split_category_record(std::string_view line) {
    const auto [number, name] = category_fields(line);
    return {std::string(number), std::string(name)};
}

product_record split_product_record(std::string_view line) {
    std::string_view rest = line;
    // Each call moves `rest` on, so these statements must stay in field order. "12|Hut" gives two
    // fields and five empty ones, and joining that record writes "12|Hut|||||".
    const auto number = next_field(rest);
    const auto name = next_field(rest);
    const auto descr = next_field(rest);
    const auto cat = next_field(rest);
    const auto size = next_field(rest);
    const auto price = next_field(rest);
    return {std::string(number), std::string(name),  std::string(descr), std::string(cat),
            std::string(size),   std::string(price), std::string(rest)};
}

std::string join_category_record(const category_record& r) {
    return r.number + "|" + r.name;
}

std::string join_product_record(const product_record& r) {
    return r.number + "|" + r.name + "|" + r.descr + "|" + r.cat + "|" + r.size + "|" + r.price +
           "|" + r.mwst;
}

std::string startup_list_line(std::string_view number, std::string_view name) {
    // The number "12" gets 4 + 3 = 7 blanks; one of eight characters still gets three.
    return list_line(number, padding(6, number.size()) + 3, name);
}

std::string dialog_list_line(std::string_view number, std::string_view name) {
    // "12" gets 7 blanks here too, but "1234567" gets 2 where the start-up form gives 3. From nine
    // characters on, a single blank remains so that the key can still be cut off.
    return list_line(number, std::max<std::size_t>(padding(9, number.size()), 1), name);
}

std::string_view record_number_of(std::string_view record, record_kind kind) {
    if (kind == record_kind::category)
        return category_fields(record).first;
    return record.substr(0, record.find('|'));
}

std::string startup_list_line_of(std::string_view record, record_kind kind) {
    if (kind == record_kind::category) {
        const auto [number, name] = category_fields(record);
        return startup_list_line(number, name);
    }
    std::string_view rest = record;
    // Read in its own statement: the order in which call arguments are evaluated is not fixed, and
    // the name must be taken second.
    const auto number = next_field(rest);
    return startup_list_line(number, next_field(rest));
}

std::string category_key_of(std::string_view list_line) {
    return std::string(list_line.substr(0, list_line.find(' ')));
}

int find_category_line(std::string_view cat, const list_lines& lines) {
    int found = -1;
    // Runs to the end without stopping at a match, so the last of several equal keys wins.
    for (int i = 0; i < lines.count(); ++i)
        if (texts_equal(lines.key(i), cat))
            found = i;
    return found;
}

line_list load_record_lines(const std::string& path, std::optional<nul_cut>* cut) {
    line_list records = line_list::of_bytes(read_file_bytes(path), cut);
    remove_empty_lines(records);
    return records;
}

std::future<record_file> load_record_lines_ahead(std::string path) {
    // The task owns its copy of the path, so the caller's string may be gone before the read
    // begins. A failed read throws inside the task, and the future carries the exception to get().
    // Dropping the future while the thread runs waits for the read to finish.
    return std::async(std::launch::async | std::launch::deferred, [path = std::move(path)] {
        record_file file;
        file.records = load_record_lines(path, &file.cut);
        return file;
    });
}

list_lines category_list_lines(const line_list& records) {
    return {records, record_kind::category};
}

list_lines product_list_lines(const line_list& records) {
    return {records, record_kind::product};
}

} // namespace korvana
