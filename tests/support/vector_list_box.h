/*
 * Implements list_box in memory, with entries and selection open for a test to set and inspect;
 * insert and erase move the selection along with its entry.
 */
#pragma once
// A list box over a vector, for core tests of the paired operations.

#include "catalogue/list_box.h"
#include "store/error.h"

#include <string>
#include <vector>

namespace korvana::test {

class vector_list_box : public list_box {
public:
    std::vector<std::string> entries;
    int selection = -1;

    int count() const override { return static_cast<int>(entries.size()); }
    std::string get(int i) const override {
        if (i < 0 || i >= count())
            throw index_error(i);
        return entries[static_cast<std::size_t>(i)];
    }
    list_lines lines() const override { return entries; }
    void put(int i, std::string text) override {
        if (i < 0 || i >= count())
            throw index_error(i);
        entries[static_cast<std::size_t>(i)] = std::move(text);
    }
    void add(std::string text) override { entries.push_back(std::move(text)); }
    void insert(int i, std::string text) override {
        // i == count() is allowed and appends.
        if (i < 0 || i > count())
            throw index_error(i);
        entries.insert(entries.begin() + i, std::move(text));
        // With entry 2 selected, an insertion at 2 makes the selection 3: the same text stays
        // selected.
        if (selection >= i)
            ++selection;
    }
    void erase(int i) override {
        // Ignored when out of range, whereas get, put and insert throw.
        if (i < 0 || i >= count())
            return;
        entries.erase(entries.begin() + i);
        if (i == selection)
            selection = -1;
        else if (i < selection)
            --selection;
    }
    int selected() const override { return selection; }
    // An index out of range clears the selection to -1.
    void select(int i) override { selection = (i >= 0 && i < count()) ? i : -1; }
};

} // namespace korvana::test
