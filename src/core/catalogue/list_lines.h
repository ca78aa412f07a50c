#pragma once
// The lines a list box shows, index-aligned with its record list. The
// start-up lines of a record list are kept as views of its record lines and
// built only when read, so that a long list costs one view per line; a line
// put or inserted later is kept as given.

#include "store/line_list.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace korvana {

enum class record_kind { category, product };

class list_lines {
public:
    list_lines() = default;
    list_lines(std::vector<std::string> lines);
    list_lines(std::initializer_list<std::string> lines);
    // The start-up list line of every record, sharing the records' bytes.
    list_lines(const line_list& records, record_kind kind);

    int count() const { return texts_.count(); }
    // get, put and erase raise the index error unless 0 <= i < count;
    // insert unless 0 <= i <= count.
    std::string get(int i) const;
    // The text of line i before its first space (all of it without one): the
    // category key of a category list line, viewed in place until line i
    // changes.
    std::string_view key(int i) const;
    void put(int i, std::string line);
    void add(std::string line) { insert(count(), std::move(line)); }
    void insert(int i, std::string line);
    void erase(int i);

    // Whether line i reads as line j of `other`, comparing the texts kept
    // where that decides it.
    bool same(int i, const list_lines& other, int j) const;

    // Equal when every line reads the same.
    friend bool operator==(const list_lines& a, const list_lines& b);

private:
    line_list texts_; // a record line, or the list line itself
    // Whether texts_ line i is a record line; a byte each, so that an insert
    // or erase near the top moves the flags with one memmove.
    std::vector<unsigned char> records_;
    record_kind kind_ = record_kind::category;
};

} // namespace korvana
