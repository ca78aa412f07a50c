#pragma once
// What one operation changed in a record list and its list box, kept as the
// changed entries only: the difference of the two lists before and after.
// Undone and redone on a record_pair, each after checking that the lists
// still hold what the change left there.

#include "catalogue/record_pair.h"

#include <string>
#include <vector>

namespace korvana {

struct list_entry {
    std::string record, line;
    friend bool operator==(const list_entry&, const list_entry&) = default;
};

// The entries from `first` on: `before` were replaced by `after`.
struct list_region {
    int first = 0;
    std::vector<list_entry> before, after;
};

// The regions of one operation, in ascending order; a change that keeps the
// length holds only replaced entries, so the regions never shift each other.
using list_change = std::vector<list_region>;

// Both lists of a record_pair at one moment; the copies share the lists'
// bytes.
struct list_contents {
    line_list records;
    list_lines lines;
};

list_contents contents_of(record_pair pair);

// The entries that differ: with equal lengths each run of changed entries,
// otherwise the one region between the common start and the common end.
list_change difference(const list_contents& before, const list_contents& after);

// Whether the lists hold the change's after-state (so it can be reverted)
// or its before-state (so it can be replayed).
bool can_revert(record_pair pair, const list_change& change);
bool can_replay(record_pair pair, const list_change& change);

// Puts the before-state back (undo) or the after-state again (redo). False,
// with nothing changed, when the lists no longer hold the other state there.
bool revert(record_pair pair, const list_change& change);
bool replay(record_pair pair, const list_change& change);

} // namespace korvana
