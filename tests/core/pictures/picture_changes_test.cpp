// The journal of the waiting pictures: what an operation changed, without a
// copy of every waiting picture.

#include "pictures/picture_changes.h"
#include "pictures/picture_states.h"

#include <gtest/gtest.h>

namespace korvana::test {
namespace {

TEST(picture_changes, the_journal_keeps_each_numbers_state_before_its_first_change) {
    picture_changes changes;
    changes.put({"101", "alt", "a.jpg"});
    changes.withdraw("7");
    changes.put({"55", "bleibt", "b.jpg"});
    changes.start_journal();
    changes.put({"101", "neu", "c.jpg"});
    changes.withdraw("a1");
    changes.put({"A1", "neu", "d.jpg"}); // the same number, letter case apart
    changes.forget("7");
    const std::vector<picture_state> before = changes.take_journal();
    ASSERT_EQ(before.size(), 3u);
    EXPECT_EQ(before[0], (picture_state{"101", waiting_picture{"101", "alt", "a.jpg"}, false, {}}));
    EXPECT_EQ(before[1], (picture_state{"a1", std::nullopt, false, {}}));
    EXPECT_EQ(before[2], (picture_state{"7", std::nullopt, true, {}}));
    // Putting the states back undoes the operation; 55 was never touched.
    restore_states(changes, before);
    EXPECT_EQ(changes.waiting("101")->bytes, "alt");
    EXPECT_EQ(changes.waiting("a1"), nullptr);
    EXPECT_TRUE(changes.withdrawn("7"));
    EXPECT_EQ(changes.waiting("55")->bytes, "bleibt");
    // Without a journal nothing is kept; clear notes every number.
    changes.put({"9", "x", ""});
    EXPECT_TRUE(changes.take_journal().empty());
    changes.start_journal();
    changes.clear();
    EXPECT_EQ(changes.take_journal().size(), 4u); // 101, 55, 9 and 7
}

} // namespace
} // namespace korvana::test
