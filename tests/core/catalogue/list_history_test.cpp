// The steps of a list tab's history and the saved position.

#include "catalogue/list_history.h"
#include "store/error.h"

#include <gtest/gtest.h>

namespace korvana::test {
namespace {

history_step step(const char* what) {
    history_step s;
    s.what = what;
    s.own.push_back({0, {}, {{"r", "l"}}});
    return s;
}

TEST(list_history, undo_and_redo_walk_the_steps_and_a_new_step_drops_the_redo) {
    list_history history;
    EXPECT_EQ(history.next_undo(), nullptr);
    history.push(step("a"));
    history.push(step("b"));
    EXPECT_EQ(history.undo().what, "b");
    EXPECT_EQ(history.next_redo()->what, "b");
    EXPECT_EQ(history.next_undo()->what, "a");
    history.push(step("c"));
    EXPECT_EQ(history.next_redo(), nullptr);
    EXPECT_EQ(history.undo().what, "c");
    EXPECT_EQ(history.undo().what, "a");
    EXPECT_THROW(history.undo(), error);
    EXPECT_EQ(history.redo().what, "a");
}

TEST(list_history, the_saved_position_follows_saves_and_is_lost_with_its_steps) {
    list_history history;
    EXPECT_TRUE(history.at_saved());
    history.push(step("a"));
    EXPECT_FALSE(history.at_saved());
    history.mark_saved();
    history.push(step("b"));
    history.undo();
    EXPECT_TRUE(history.at_saved());
    history.undo();
    EXPECT_FALSE(history.at_saved());
    history.push(step("c")); // the saved step "a" is gone
    history.undo();
    EXPECT_FALSE(history.at_saved());

    history.reset(false); // a list taken over unsaved
    EXPECT_FALSE(history.at_saved());
    history.reset(true);
    history.forget_saved();
    EXPECT_FALSE(history.at_saved());
}

} // namespace
} // namespace korvana::test
