#include "catalogue/record_pair.h"

#include "store/error.h"

#include <algorithm>

namespace korvana {
namespace {

// Swaps two entries of both lists. Everything is read before anything is
// written, so an invalid index fails with both lists unchanged.
void swap_entries(record_pair pair, int first_read, int second_read) {
    const std::string box_first = pair.box.get(first_read);
    const std::string box_second = pair.box.get(second_read);
    pair.records.swap_lines(first_read, second_read);
    pair.box.put(first_read, box_second);
    pair.box.put(second_read, box_first);
}

} // namespace

void delete_selected(record_pair pair) {
    const int i = pair.box.selected();
    if (i < 0)
        return;
    pair.records.erase(i);
    pair.box.erase(i);
    pair.box.select(std::min(i, pair.box.count() - 1));
}

void move_selected_up(record_pair pair) {
    const int i = pair.box.selected();
    if (i == 0)
        return;
    swap_entries(pair, i - 1, i);
    pair.box.select(i - 1);
}

void move_selected_down(record_pair pair) {
    const int i = pair.box.selected();
    if (i == pair.box.count() - 1)
        return;
    swap_entries(pair, i + 1, i);
    pair.box.select(i + 1);
}

void append_entry(record_pair pair, std::string list_line, std::string record_line) {
    pair.records.add(std::move(record_line));
    pair.box.add(std::move(list_line));
}

void replace_selected(record_pair pair, std::string list_line, std::string record_line) {
    const int i = pair.box.selected();
    pair.box.get(i); // the index error before anything changes
    pair.records.put(i, std::move(record_line));
    pair.box.put(i, std::move(list_line));
}

} // namespace korvana
