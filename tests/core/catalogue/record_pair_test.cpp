/*
 * Checks that moving, deleting, replacing and appending entries keep a list of records and the
 * list box showing them in step. A test fills both sides with matching entries, selects a position
 * in the box, runs an operation through a freshly made pair and compares both sides and the
 * selection afterwards. The operations take their position from the box's selection, so select()
 * has to come before them. Without a selection, some operations fail and must leave both sides
 * untouched.
 */
#include "catalogue/record_pair.h"
#include "message_helpers.h"

#include "line_helpers.h"
#include "store/error.h"
#include "vector_list_box.h"

#include <gtest/gtest.h>

namespace korvana::test {
namespace {

struct pair_fixture : ::testing::Test {
    line_list records;
    test::vector_list_box box;

    // Entry i is "r" plus i on one side and "l" plus i on the other, so a change made to one side
    // alone shows up as different digits at the same position.
    void fill(int n) {
        for (int i = 0; i < n; ++i) {
            records.add("r" + std::to_string(i));
            box.add("l" + std::to_string(i));
        }
    }
    // The pair has to refer to the fixture's own members, since the tests read the results back
    // from `records` and `box`.
    record_pair pair() { return {records, box}; }
    std::vector<std::string> rec() const { return lines_of(records); }
};

TEST_F(pair_fixture, up_and_down_trade_places_and_move_the_selection) {
    fill(5);
    box.select(3);
    move_selected_up(pair());
    EXPECT_EQ(box.entries, (std::vector<std::string>{"l0", "l1", "l3", "l2", "l4"}));
    EXPECT_EQ(rec(), (std::vector<std::string>{"r0", "r1", "r3", "r2", "r4"}));
    EXPECT_EQ(box.selected(), 2);

    // After the first move l2 stands at 3, so it is l2 that now trades places with l4 and ends at
    // 4.
    box.select(3);
    move_selected_down(pair());
    EXPECT_EQ(box.entries, (std::vector<std::string>{"l0", "l1", "l3", "l4", "l2"}));
    EXPECT_EQ(rec(), (std::vector<std::string>{"r0", "r1", "r3", "r4", "r2"}));
    EXPECT_EQ(box.selected(), 4);
}

TEST_F(pair_fixture, first_up_and_last_down_change_nothing) {
    fill(3);
    box.select(0);
    move_selected_up(pair());
    box.select(2);
    move_selected_down(pair());
    EXPECT_EQ(box.entries, (std::vector<std::string>{"l0", "l1", "l2"}));
    EXPECT_EQ(rec(), (std::vector<std::string>{"r0", "r1", "r2"}));
    EXPECT_EQ(box.selected(), 2);
}

TEST_F(pair_fixture, delete_removes_from_both_and_selects_the_entry_in_its_place) {
    fill(3);
    box.select(1);
    delete_selected(pair());
    EXPECT_EQ(box.entries, (std::vector<std::string>{"l0", "l2"}));
    EXPECT_EQ(rec(), (std::vector<std::string>{"r0", "r2"}));
    EXPECT_EQ(box.selected(), 1); // l2 took the place
    delete_selected(pair());      // the last one: the one before it is selected
    EXPECT_EQ(box.selected(), 0);
    delete_selected(pair()); // the only one: nothing is left to select
    EXPECT_EQ(box.selected(), -1);
    EXPECT_EQ(records.count(), 0);
    delete_selected(pair()); // nothing selected: nothing happens
    EXPECT_EQ(records.count(), 0);
}

TEST_F(pair_fixture, without_selection_up_down_and_replace_fail_before_any_change) {
    fill(2);
    // FAIL() returns from this lambda alone, so a missing error skips the checks below it while
    // the remaining calls still run.
    const auto expect_index_error = [&](auto op, const char* message) {
        try {
            op();
            FAIL() << "no error";
        } catch (const error& e) {
            EXPECT_EQ(e.kind(), error_kind::index);
            EXPECT_EQ(first_line(e.what()), message);
        }
        EXPECT_EQ(box.entries, (std::vector<std::string>{"l0", "l1"}));
        EXPECT_EQ(rec(), (std::vector<std::string>{"r0", "r1"}));
    };
    // No selection counts as -1. Moving up reports the place before it, -1 - 1 = -2, while down
    // and replace report -1 itself.
    expect_index_error([&] { move_selected_up(pair()); }, "List index out of bounds (-2)");
    expect_index_error([&] { move_selected_down(pair()); }, "List index out of bounds (-1)");
    expect_index_error([&] { replace_selected(pair(), "x", "y"); },
                       "List index out of bounds (-1)");
}

TEST_F(pair_fixture, down_on_an_empty_list_does_nothing) {
    // In an empty list the last position is 0 - 1 = -1, the same value as no selection. Unlike the
    // two-entry case above, moving down raises no error here.
    move_selected_down(pair());
    EXPECT_EQ(box.count(), 0);
}

TEST_F(pair_fixture, append_keeps_the_selection_and_replace_keeps_the_position) {
    fill(2);
    box.select(0);
    // The text for the box comes first and the record second; swapped arguments would compile, as
    // both are strings.
    append_entry(pair(), "l2", "r2");
    EXPECT_EQ(box.selected(), 0);
    replace_selected(pair(), "L0", "R0");
    EXPECT_EQ(box.entries, (std::vector<std::string>{"L0", "l1", "l2"}));
    EXPECT_EQ(rec(), (std::vector<std::string>{"R0", "r1", "r2"}));
    EXPECT_EQ(box.selected(), 0);
}

} // namespace
} // namespace korvana::test
