/*
 * Works out in which entries two snapshots of a record list and its list box differ, and moves a
 * live pair between the two states. contents_of takes a snapshot on either side of an operation,
 * difference turns the two into regions, and revert and replay put one side of those regions back.
 * The live pair is written only after every region has been found to hold the side being left.
 */
#include "catalogue/list_change.h"

#include <algorithm>
#include <cstddef>

namespace korvana {
namespace {

// Counts only the indexes both lists have, so that a record and its line can be read together at
// each of them.
std::size_t size_of(const list_contents& c) {
    return std::min(c.records.lines().size(), static_cast<std::size_t>(c.lines.count()));
}

bool same_entry(const list_contents& a, std::size_t i, const list_contents& b, std::size_t j) {
    return a.records.lines()[i] == b.records.lines()[j] &&
           a.lines.same(static_cast<int>(i), b.lines, static_cast<int>(j));
}

std::vector<list_entry> entries_of(const list_contents& c, std::size_t from, std::size_t to) {
    std::vector<list_entry> entries;
    for (std::size_t i = from; i < to; ++i)
        entries.push_back({std::string(c.records.lines()[i]), c.lines.get(static_cast<int>(i))});
    return entries;
}

list_change runs_of_changes(const list_contents& before, const list_contents& after) {
    list_change change;
    const std::size_t n = size_of(before);
    for (std::size_t i = 0; i < n;) {
        if (same_entry(before, i, after, i)) {
            ++i;
            continue;
        }
        // The run ends at the first entry that is the same again: A B C D against A X Y D gives
        // one region with first 1 and two entries a side, against A X C Y two regions of one
        // entry.
        std::size_t end = i + 1;
        while (end < n && !same_entry(before, end, after, end))
            ++end;
        change.push_back(
            {static_cast<int>(i), entries_of(before, i, end), entries_of(after, i, end)});
        i = end;
    }
    return change;
}

list_region middle_region(const list_contents& before, const list_contents& after) {
    const std::size_t nb = size_of(before), na = size_of(after);
    std::size_t start = 0;
    while (start < nb && start < na && same_entry(before, start, after, start))
        ++start;
    std::size_t end = 0;
    // The common end may not reach into the common start, or an entry would count for both. With A
    // A before and A after, start is 1 and end stays 0: the region has first 1, one A before and
    // nothing after.
    while (end < nb - start && end < na - start &&
           same_entry(before, nb - 1 - end, after, na - 1 - end))
        ++end;
    return {static_cast<int>(start), entries_of(before, start, nb - end),
            entries_of(after, start, na - end)};
}

bool holds(record_pair pair, int first, const std::vector<list_entry>& entries) {
    // An empty side leaves no texts to compare, so only its position and the equal counts are
    // checked; first may then equal the count, as for an entry appended at the end.
    if (first < 0 || first + static_cast<int>(entries.size()) > pair.records.count() ||
        pair.records.count() != pair.box.count())
        return false;
    for (std::size_t k = 0; k < entries.size(); ++k) {
        const int i = first + static_cast<int>(k);
        if (pair.records.get(i) != entries[k].record || pair.box.get(i) != entries[k].line)
            return false;
    }
    return true;
}

// Replaces `present` (known to be there) by `wanted`, entry by entry, so
// the list box keeps its other rows and its scroll position.
void exchange(record_pair pair, int first, const std::vector<list_entry>& present,
              const std::vector<list_entry>& wanted) {
    const std::size_t common = std::min(present.size(), wanted.size());
    for (std::size_t k = 0; k < common; ++k) {
        const int i = first + static_cast<int>(k);
        pair.records.put(i, wanted[k].record);
        pair.box.put(i, wanted[k].line);
    }
    const int rest = first + static_cast<int>(common);
    // Each erase moves the following entries up, so the index stays the same. With first 4, three
    // entries present and one wanted, entry 4 is replaced and entry 5 erased twice.
    for (std::size_t k = common; k < present.size(); ++k) {
        pair.records.erase(rest);
        pair.box.erase(rest);
    }
    for (std::size_t k = common; k < wanted.size(); ++k) {
        const int i = first + static_cast<int>(k);
        pair.records.insert(i, wanted[k].record);
        pair.box.insert(i, wanted[k].line);
    }
}

bool holds_side(record_pair pair, const list_change& change, bool after) {
    for (const list_region& region : change)
        if (!holds(pair, region.first, after ? region.after : region.before))
            return false;
    return true;
}

bool apply(record_pair pair, const list_change& change, bool backwards) {
    // Going backwards, the lists must hold the after-state. All regions are checked before the
    // first is written, so false leaves both lists as they were.
    if (!holds_side(pair, change, backwards))
        return false;
    for (const list_region& region : change)
        exchange(pair, region.first, backwards ? region.after : region.before,
                 backwards ? region.before : region.after);
    return true;
}

} // namespace

list_contents contents_of(record_pair pair) {
    list_contents c;
    c.records = pair.records;
    c.lines = pair.box.lines();
    return c;
}

// Equal counts are compared position by position, so equal contents give an empty change; unequal
// counts give exactly one region.
list_change difference(const list_contents& before, const list_contents& after) {
    if (size_of(before) == size_of(after))
        return runs_of_changes(before, after);
    return {middle_region(before, after)};
}

bool can_revert(record_pair pair, const list_change& change) {
    return holds_side(pair, change, true);
}

bool can_replay(record_pair pair, const list_change& change) {
    return holds_side(pair, change, false);
}

bool revert(record_pair pair, const list_change& change) {
    return apply(pair, change, true);
}

bool replay(record_pair pair, const list_change& change) {
    return apply(pair, change, false);
}

} // namespace korvana
