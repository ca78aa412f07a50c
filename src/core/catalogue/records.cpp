#include "catalogue/records.h"

#include "store/text_rules.h"

#include <algorithm>

namespace korvana {
namespace {

// The field before the first "|" of `rest`, stepping past it; a rest without
// "|" is the whole field.
std::string_view next_field(std::string_view& rest) {
    const auto bar = rest.find('|');
    const std::string_view field = rest.substr(0, bar);
    rest = bar == std::string_view::npos ? std::string_view() : rest.substr(bar + 1);
    return field;
}

std::size_t padding(std::size_t width, std::size_t length) {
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
    const auto bar = line.rfind('|');
    if (bar == std::string_view::npos)
        return {std::string(), std::string(line)};
    return {std::string(line.substr(0, bar)), std::string(line.substr(bar + 1))};
}

product_record split_product_record(std::string_view line) {
    std::string_view rest = line;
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
    return list_line(number, padding(6, number.size()) + 3, name);
}

std::string dialog_list_line(std::string_view number, std::string_view name) {
    return list_line(number, std::max<std::size_t>(padding(9, number.size()), 1), name);
}

std::string category_key_of(std::string_view list_line) {
    return std::string(list_line.substr(0, list_line.find(' ')));
}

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
        std::string_view rest = line;
        const auto number = next_field(rest);
        const auto name = next_field(rest);
        list.push_back(startup_list_line(number, name));
    }
    return list;
}

} // namespace korvana
