// The steps of a list tab's history and the saved position.

#include "catalogue/list_history.h"
#include "file_helpers.h"
#include "store/error.h"
#include "store/native_path.h"
#include "store/sha256.h"
#include "temp_folder.h"

#include <filesystem>

#include <gtest/gtest.h>

namespace korvana::test {
namespace {

// A step that inserts one entry at index 0. The history stores steps and hands them out but does
// not apply them, so no lists are needed and the name tells the steps apart.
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
    // undo and redo move the position and return the step passed; next_undo and next_redo look
    // without moving.
    EXPECT_EQ(history.undo().what, "b");
    EXPECT_EQ(history.next_redo()->what, "b");
    EXPECT_EQ(history.next_undo()->what, "a");
    // The position is after "a", so "c" takes the place of "b", which can no longer be redone.
    history.push(step("c"));
    EXPECT_EQ(history.next_redo(), nullptr);
    EXPECT_EQ(history.undo().what, "c");
    EXPECT_EQ(history.undo().what, "a");
    // With no step left undo throws, so a caller has to ask next_undo first.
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
    // The position decides, not whether something was changed since: undoing "b" leads back to the
    // saved state.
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

// A step with one waiting picture of the given size, to fill the byte budget.
history_step picture_step(const char* what, const char* number, std::size_t bytes) {
    history_step s = step(what);
    s.pictures_after.push_back(
        {number, waiting_picture{number, std::string(bytes, 'j'), ""}, false, {}});
    return s;
}

TEST(list_history, keeps_its_budget_of_steps_and_picture_bytes_letting_the_oldest_go) {
    // At most three steps and 100 bytes of pictures.
    list_history history(3, 100);
    for (const char* what : {"a", "b", "c", "d"})
        history.push(step(what));
    EXPECT_TRUE(history.dropped()); // "a" went, and the saved state before it
    history.undo();
    history.undo();
    EXPECT_EQ(history.undo().what, "b");
    EXPECT_EQ(history.next_undo(), nullptr);
    // No step is left to undo, but this is the state after "a", not the saved one before it.
    EXPECT_FALSE(history.at_saved());

    history.reset(true);
    EXPECT_FALSE(history.dropped());
    history.push(picture_step("p", "1", 60));
    history.mark_saved();
    history.push(picture_step("q", "2", 30));
    EXPECT_EQ(history.picture_bytes(), 90u);
    EXPECT_FALSE(history.dropped());
    history.push(picture_step("r", "3", 30)); // 120 bytes: "p" goes
    EXPECT_EQ(history.picture_bytes(), 60u);
    // Two steps are left, "q" and "r". The position counts from the oldest kept step, so it and
    // the saved mark move down by one when "p" goes.
    EXPECT_EQ(history.position(), 2u);
    history.undo();
    history.undo();
    EXPECT_TRUE(history.at_saved()); // the state after "p", where the history starts now
    history.redo();
    history.redo();
    history.undo();
    EXPECT_EQ(history.undo().what, "q");
    // Both kept steps are undone here, so the push drops them as redo steps, and the 500 bytes are
    // those of "big" alone.
    history.push(picture_step("big", "4", 500)); // the newest always stays
    EXPECT_EQ(history.picture_bytes(), 500u);
    EXPECT_EQ(history.next_undo()->what, "big");
    history.undo();
    EXPECT_EQ(history.next_undo(), nullptr);
}

TEST(list_history, a_published_picture_is_kept_by_its_digest_after_a_save) {
    temp_folder data;
    std::filesystem::create_directories(native_path(data.file("img")));
    // The same 40 bytes as in the first step below; the second has one byte more, and number 8
    // gets no file.
    write_bytes(data.file("img/7.jpg"), std::string(40, 'j'));
    list_history history;
    history.push(picture_step("published", "7", 40));
    history.push(picture_step("other bytes", "7", 41));
    history.push(picture_step("no file", "8", 40));
    history.keep_published_by_reference(data.path());
    // 40 of the 121 bytes are let go; 41 + 40 stay, as those pictures could not be read back from
    // the folder.
    EXPECT_EQ(history.picture_bytes(), 81u);
    // Two undos pass the newer steps, and the third returns "published".
    history.undo();
    history.undo();
    const picture_state& kept = history.undo().pictures_after.front();
    EXPECT_FALSE(kept.waiting);
    EXPECT_EQ(kept.published_digest, sha256_hex(std::string(40, 'j')));
}

} // namespace
} // namespace korvana::test
