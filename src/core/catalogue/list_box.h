#pragma once
// The list-box side of a record list and its list box: the operations the
// core needs of a list box's entries (8-bit texts), implemented by the window
// layer's list view.

#include "catalogue/list_lines.h"

#include <string>

namespace korvana {

class list_box {
public:
    virtual ~list_box() = default;
    virtual int count() const = 0;
    // The index error unless 0 <= i < count.
    virtual std::string get(int i) const = 0;
    // Every entry at this moment.
    virtual list_lines lines() const = 0;
    // Replaces entry i; the selected index stays.
    virtual void put(int i, std::string text) = 0;
    // Appends; the selection does not change.
    virtual void add(std::string text) = 0;
    // Inserts before entry i (count: appends); the selected entry stays
    // selected.
    virtual void insert(int i, std::string text) = 0;
    // Removes entry i; an index outside the list does nothing. Removing the
    // selected entry leaves nothing selected.
    virtual void erase(int i) = 0;
    // -1 when nothing is selected.
    virtual int selected() const = 0;
    // Selects entry i (-1: none); a programmatic selection runs no handler.
    virtual void select(int i) = 0;
};

} // namespace korvana
