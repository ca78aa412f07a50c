/*
 * Converts between "|"-separated record lines, their fields and the padded lines shown in list
 * boxes. Records are loaded as whole lines without the empty ones, and the list builders make one
 * entry per record in the same order, so an index in the list is also the index of its record. The
 * number at the start of a list line serves as the key by which a product's category is found
 * again.
 */
#include "store/records.h"

#include "store/text_rules.h"

#include <algorithm>

namespace korvana {

// Splits at the last "|", so "a|b|c" gives number "a|b" and name "c"; a line without one is all
// name.
category_record split_category_record(std::string_view line) {
    const auto bar = line.rfind('|');
    if (bar == std::string_view::npos)
        return {std::string(), std::string(line)};
    return {std::string(line.substr(0, bar)), std::string(line.substr(bar + 1))};
}

namespace {

// Takes the field before the first "|" of `rest` and steps past it; a rest
// without "|" is the whole field.
std::string take_field(std::string_view& rest) {
    const auto bar = rest.find('|');
    std::string field(rest.substr(0, bar));
    rest = bar == std::string_view::npos ? std::string_view() : rest.substr(bar + 1);
    return field;
}

std::string spaces(std::size_t n) {
    return std::string(n, ' ');
}

// Compares before subtracting, because an unsigned difference below zero would become a huge count
// of spaces.
std::size_t padding(std::size_t width, std::size_t length) {
    return length < width ? width - length : 0;
}

} // namespace

product_record split_product_record(std::string_view line) {
    product_record r;
    std::string_view rest = line;
    // The order of the pointers is the order of the fields in the line. Missing fields become
    // empty: "5|Kerze" fills number and name only.
    for (std::string* field : {&r.number, &r.name, &r.descr, &r.cat, &r.size, &r.price})
        *field = take_field(rest);
    // The last field takes the whole remainder, further "|" included, so joining gives back a line
    // that had at least six bars.
    r.mwst = std::string(rest);
    return r;
}

std::string join_category_record(const category_record& r) {
    return r.number + "|" + r.name;
}

std::string join_product_record(const product_record& r) {
    return r.number + "|" + r.name + "|" + r.descr + "|" + r.cat + "|" + r.size + "|" + r.price +
           "|" + r.mwst;
}

// "5" is followed by 5 + 3 spaces, so the name starts at column 9; a number longer than six
// characters still gets three spaces.
std::string startup_list_line(std::string_view number, std::string_view name) {
    std::string line(number);
    line += spaces(padding(6, number.size()) + 3);
    line += name;
    return line;
}

// Matches startup_list_line for numbers of up to six characters; at seven it puts two spaces where
// the other puts three.
std::string dialog_list_line(std::string_view number, std::string_view name) {
    std::string line(number);
    line += spaces(std::max<std::size_t>(padding(9, number.size()), 1));
    line += name;
    return line;
}

// The key ends at the first space, so a number that contains a space is cut there; a line without
// a space is the key as a whole.
std::string category_key_of(std::string_view list_line) {
    return std::string(list_line.substr(0, list_line.find(' ')));
}

// The loop does not stop at a match, so the last equal key wins: keys 1, 2, 1 searched for "1"
// give 2. No match gives -1.
int find_category_line(std::string_view cat, const std::vector<std::string>& list_lines) {
    int found = -1;
    for (std::size_t i = 0; i < list_lines.size(); ++i)
        if (texts_equal(category_key_of(list_lines[i]), cat))
            found = static_cast<int>(i);
    return found;
}

line_list load_record_lines(const std::string& path) {
    line_list records;
    records.load_lines(path);
    remove_empty_lines(records);
    return records;
}

std::vector<std::string> category_list_lines(const line_list& records) {
    std::vector<std::string> list;
    list.reserve(records.lines().size());
    for (const auto& line : records.lines()) {
        const auto r = split_category_record(line);
        list.push_back(startup_list_line(r.number, r.name));
    }
    return list;
}

std::vector<std::string> product_list_lines(const line_list& records) {
    std::vector<std::string> list;
    list.reserve(records.lines().size());
    for (const auto& line : records.lines()) {
        // Only the first two fields are needed here, so the rest of the record is left unsplit.
        std::string_view rest = line;
        const std::string number = take_field(rest);
        const std::string name = take_field(rest);
        list.push_back(startup_list_line(number, name));
    }
    return list;
}

} // namespace korvana
