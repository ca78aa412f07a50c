#pragma once
// A record list and its list box, kept index-aligned: the operations both list
// tabs share. Each changes the record list before the list box, so whoever
// watches the list box sees both lists in their new state.

#include "catalogue/list_box.h"
#include "store/line_list.h"

#include <string>

namespace korvana {

// The list line travels beside its record line rather than being derived from
// it: start-up and the dialogs build it in different forms (they differ for
// numbers of seven or more characters), and the box shows the one it was given.
struct record_pair {
    line_list& records;
    list_box& box;
};

// Removes the selected entry from both and selects the entry that took its
// place, else the last one (none when the list is now empty); nothing
// selected: nothing happens.
void delete_selected(record_pair pair);
// Swaps the selected entry with the one above and selects it there; at the
// first entry nothing happens.
void move_selected_up(record_pair pair);
// Swaps the selected entry with the one below and selects it there; at the
// last entry nothing happens.
void move_selected_down(record_pair pair);

// Appends a new entry to both; the selection does not change.
void append_entry(record_pair pair, std::string list_line, std::string record_line);
// Replaces the selected entry in both; the selection stays on it.
void replace_selected(record_pair pair, std::string list_line, std::string record_line);

} // namespace korvana
