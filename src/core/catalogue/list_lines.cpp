#include "catalogue/list_lines.h"

#include "catalogue/records.h"

namespace korvana {

list_lines::list_lines(std::vector<std::string> lines)
    : texts_(std::move(lines)), records_(static_cast<std::size_t>(texts_.count()), false) {}

list_lines::list_lines(std::initializer_list<std::string> lines)
    : list_lines(std::vector<std::string>(lines)) {}

list_lines::list_lines(const line_list& records, record_kind kind)
    : texts_(records), records_(static_cast<std::size_t>(records.count()), true), kind_(kind) {}

std::string list_lines::get(int i) const {
    const std::string_view text = texts_.get(i);
    if (records_[static_cast<std::size_t>(i)])
        return startup_list_line_of(text, kind_);
    return std::string(text);
}

// A start-up line is the number, at least three spaces and the name, so its
// text before the first space is the number's.
std::string_view list_lines::key(int i) const {
    std::string_view text = texts_.get(i);
    if (records_[static_cast<std::size_t>(i)])
        text = record_number_of(text, kind_);
    return text.substr(0, text.find(' '));
}

void list_lines::put(int i, std::string line) {
    texts_.put(i, std::move(line));
    records_[static_cast<std::size_t>(i)] = false;
}

void list_lines::insert(int i, std::string line) {
    texts_.insert(i, std::move(line));
    records_.insert(records_.begin() + i, false);
}

void list_lines::erase(int i) {
    texts_.erase(i);
    records_.erase(records_.begin() + i);
}

// Equal texts kept alike read the same; two record lines with other texts
// may still give the same list line.
bool list_lines::same(int i, const list_lines& other, int j) const {
    const bool record = records_[static_cast<std::size_t>(i)];
    const bool other_record = other.records_[static_cast<std::size_t>(j)];
    if (record == other_record && (!record || kind_ == other.kind_) &&
        texts_.get(i) == other.texts_.get(j))
        return true;
    return (record || other_record) && get(i) == other.get(j);
}

bool operator==(const list_lines& a, const list_lines& b) {
    if (a.count() != b.count())
        return false;
    for (int i = 0; i < a.count(); ++i)
        if (a.get(i) != b.get(i))
            return false;
    return true;
}

} // namespace korvana
