// The difference of a record list and its list box before and after an
// operation, undone and redone on both lists, and refused once the lists
// hold something else.

#include "catalogue/list_change.h"

#include "catalogue/records.h"
#include "file_helpers.h"
#include "line_helpers.h"
#include "temp_folder.h"
#include "vector_list_box.h"

#include <gtest/gtest.h>

#include <functional>

namespace korvana::test {
namespace {

// A record list and its box, filled in step: key "a" gives the record "a|r" and the box line "a
// l", so that a mix-up of the two texts or a shift between the lists shows.
struct lists {
    line_list records;
    vector_list_box box;

    explicit lists(const std::vector<std::string>& keys) {
        for (const std::string& key : keys) {
            records.add(key + "|r");
            box.add(key + " l");
        }
    }
    // The pair refers to the members, so a revert through it changes this object; it must not
    // outlive it.
    record_pair pair() { return {records, box}; }
};

struct change_case {
    const char* name;
    std::vector<std::string> before, after;
    // The number of separate runs of changed entries the difference should have.
    std::size_t regions;
};

// In the scattered case the unchanged "b" and "d" part the changes into three regions. The swap is
// one region, "b", "c" before and "c", "b" after.
const change_case cases[] = {
    {"insert in the middle", {"a", "b", "c"}, {"a", "x", "b", "c"}, 1},
    {"append", {"a", "b"}, {"a", "b", "x"}, 1},
    {"erase the first", {"a", "b", "c"}, {"b", "c"}, 1},
    {"erase one of equal neighbours", {"a", "a", "a"}, {"a", "a"}, 1},
    {"swap", {"a", "b", "c", "d"}, {"a", "c", "b", "d"}, 1},
    {"scattered replacements", {"a", "b", "c", "d", "e"}, {"x", "b", "y", "d", "z"}, 3},
    {"into an empty list", {}, {"x"}, 1},
    {"nothing", {"a"}, {"a"}, 0},
};

TEST(list_change, undo_and_redo_restore_both_lists_index_aligned) {
    for (const change_case& c : cases) {
        SCOPED_TRACE(c.name);
        lists before(c.before), after(c.after);
        const list_change change =
            difference(contents_of(before.pair()), contents_of(after.pair()));
        EXPECT_EQ(change.size(), c.regions);

        // The change is undone on the lists it led to, so "after" turns into "before" and the
        // replay brings it back.
        ASSERT_TRUE(revert(after.pair(), change));
        EXPECT_EQ(after.records, before.records);
        EXPECT_EQ(after.box.entries, before.box.entries);
        ASSERT_TRUE(replay(after.pair(), change));
        // "after" has been changed itself by now, so the expected state is built anew from the
        // keys.
        EXPECT_EQ(lines_of(after.records), lines_of(lists(c.after).records));
        EXPECT_EQ(after.box.entries, lists(c.after).box.entries);
    }
}

TEST(list_change, a_step_keeps_only_the_changed_entries) {
    std::vector<std::string> keys(1000, "k");
    lists before(keys);
    keys.erase(keys.begin() + 500);
    lists after(keys);
    const list_change change = difference(contents_of(before.pair()), contents_of(after.pair()));
    ASSERT_EQ(change.size(), 1u);
    // With 1000 equal entries it cannot be told which one went, so the sizes are checked and not
    // the index.
    EXPECT_EQ(change[0].before.size(), 1u);
    EXPECT_TRUE(change[0].after.empty());
}

TEST(list_change, lists_changed_apart_from_it_refuse_with_nothing_changed) {
    lists before({"a", "b", "c"}), after({"a", "c", "b"});
    const list_change change = difference(contents_of(before.pair()), contents_of(after.pair()));
    // The box is left as it was: one differing record is enough to refuse the step for both lists.
    after.records.put(2, "b|other"); // an entry the undo would put back
    // A copy, to show that the refused revert has not changed a part of the list before it gave
    // up.
    const auto records = after.records;
    EXPECT_FALSE(can_revert(after.pair(), change));
    EXPECT_FALSE(revert(after.pair(), change));
    EXPECT_EQ(after.records, records);
    EXPECT_EQ(after.box.entries, (std::vector<std::string>{"a l", "c l", "b l"}));
    // A replay needs "a", "b", "c", the state before the step, but the order here is still "a",
    // "c", "b".
    EXPECT_FALSE(replay(after.pair(), change)); // nor does it hold the state before
    // The changed region covers the indexes 1 and 2, and this list ends at 1, so the length has to
    // be checked before entries are compared.
    lists shorter({"a", "c"});
    EXPECT_FALSE(revert(shorter.pair(), change));
    EXPECT_EQ(shorter.records.count(), 2);
}

// Every step's snapshot is taken of a list loaded from a file and changed
// in place: a snapshot that viewed a line freed by a later change would read
// freed bytes here.
TEST(list_change, undo_and_redo_of_a_loaded_list_save_it_byte_for_byte) {
    test::temp_folder dir;
    const std::string path = dir.file("products.dat");
    const std::string file = "1|Tisch|d|1|s|p|m\r\n2|Stuhl|d|1|s|p|m\r\n3|Bank|d|1|s|p|m\r\n";
    test::write_bytes(path, file);
    line_list records = load_record_lines(path);
    vector_list_box box;
    box.entries = lines_of(product_list_lines(records));
    const record_pair pair{records, box};

    // The steps rely on the selection the one before left. Stuhl at index 1 becomes Sessel, then
    // Hocker, and moves above Tisch; Regal is appended, and index 2, by then Bank, is deleted.
    const std::function<void()> steps[] = {
        [&] { box.select(1), replace_selected(pair, "2 Sessel", "2|Sessel|d|1|s|p|m"); },
        [&] { replace_selected(pair, "2 Hocker", "2|Hocker|d|1|s|p|m"); },
        [&] { move_selected_up(pair); },
        [&] { append_entry(pair, "4 Regal", "4|Regal|d|1|s|p|m"); },
        [&] { box.select(2), delete_selected(pair); },
    };
    std::vector<list_change> changes;
    for (const auto& step : steps) {
        // Taken before the step runs, as the step changes the lists in place.
        const list_contents before = contents_of(pair);
        step();
        changes.push_back(difference(before, contents_of(pair)));
    }
    records.save_lines(path);
    const std::string after = test::read_bytes(path);
    EXPECT_EQ(after, "2|Hocker|d|1|s|p|m\r\n1|Tisch|d|1|s|p|m\r\n4|Regal|d|1|s|p|m\r\n");

    // The newest goes first: the indexes of a change fit the lists as its own step left them.
    for (auto change = changes.rbegin(); change != changes.rend(); ++change)
        ASSERT_TRUE(revert(pair, *change));
    records.save_lines(path);
    EXPECT_EQ(test::read_bytes(path), file);
    // The box must equal lines built afresh from the saved file, which shows that it followed the
    // records.
    EXPECT_EQ(box.entries, lines_of(product_list_lines(load_record_lines(path))));

    // Replaying runs the other way, oldest first, as each change needs the state the one before it
    // leads to.
    for (const list_change& change : changes)
        ASSERT_TRUE(replay(pair, change));
    records.save_lines(path);
    EXPECT_EQ(test::read_bytes(path), after);
}

} // namespace
} // namespace korvana::test
