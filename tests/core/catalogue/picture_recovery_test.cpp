// Bringing back a stored picture that a save moved into a backup set: the
// copy with the same bytes from the newest complete set, and only where the
// record is back and nothing else waits for its number.

#include "catalogue/picture_recovery.h"
#include "store/backup_sets.h"
#include "store/files.h"
#include "store/save_batch.h"

#include "file_helpers.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace korvana::test {
namespace {

namespace fs = std::filesystem;

class picture_recovery_test : public ::testing::Test {
protected:
    temp_folder program;
    temp_folder shop;
    std::string data_dir = shop.file("data") + native_separator;
    std::time_t when = 1'800'000'000;

    picture_recovery_test() { fs::create_directories(native_path(shop.file("data/img"))); }

    std::string picture(const std::string& number) const {
        return data_dir + "img" + native_separator + number + ".jpg";
    }
    // One save that writes or (with no bytes) removes the picture; gives its set.
    std::string save(const std::string& number, const std::string* bytes) {
        save_batch batch(places_of_shop(data_dir, program.path()), "Produkte");
        if (bytes)
            batch.write(picture(number), *bytes);
        else
            batch.remove(picture(number));
        when += 60;
        return batch.publish(when);
    }
    std::vector<std::string> bring_back(picture_changes& changes,
                                        const std::vector<kept_picture>& kept,
                                        const std::string& records = "5|Kerze\r\n") {
        return bring_back_pictures(changes, line_list(split_lines(records)), kept, data_dir,
                                   program.path());
    }
};

TEST_F(picture_recovery_test, the_same_picture_comes_from_the_newest_set_that_holds_it) {
    const std::string a = "picture A";
    const std::string b = "picture B";
    write_bytes(picture("5"), a);
    const std::vector<kept_picture> kept = kept_pictures_of(data_dir, {"5", "6", "../5"});
    ASSERT_EQ(kept.size(), 1u);                      // 6 has no file, ../5 cannot name one
    save("5", nullptr);                              // holds A
    save("5", &a);                                   // holds nothing of 5
    const std::string newest_a = save("5", nullptr); // holds A
    save("5", &b);
    save("5", nullptr); // the newest set: it holds B

    picture_changes changes;
    EXPECT_TRUE(bring_back(changes, kept).empty());
    ASSERT_NE(changes.waiting("5"), nullptr);
    EXPECT_EQ(changes.waiting("5")->bytes, a);
    EXPECT_EQ(changes.waiting("5")->source_path,
              newest_a + with_native_separators("data/img/5.jpg"));
}

TEST_F(picture_recovery_test, nothing_is_brought_back_where_it_is_not_missing_or_not_wanted) {
    write_bytes(picture("5"), "picture A");
    const std::vector<kept_picture> kept = kept_pictures_of(data_dir, {"5"});
    picture_changes changes;
    EXPECT_TRUE(bring_back(changes, kept).empty()); // the file still holds it
    EXPECT_TRUE(changes.empty());

    save("5", nullptr);
    EXPECT_TRUE(bring_back(changes, kept, "6|Seife\r\n").empty()); // no record has 5
    changes.withdraw("5");
    EXPECT_TRUE(bring_back(changes, kept).empty()); // it is to go
    changes.put({"5", "other", ""});
    EXPECT_TRUE(bring_back(changes, kept).empty()); // another picture waits
    EXPECT_EQ(changes.waiting("5")->bytes, "other");

    // A set whose list is missing is not complete; without another set
    // nothing holds the picture any more.
    const std::string set = backup_root(program.path()) + backup_set_names(program.path()).back();
    fs::remove(native_path(set + native_separator + "Sicherung.txt"));
    picture_changes none;
    EXPECT_EQ(bring_back(none, kept), std::vector<std::string>{"5"});
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(lost_pictures_warning({"5", "\xC4"}),
              "Das Bild von 5 ist in keiner Sicherung mehr; das Produkt kommt ohne Bild "
              "zurück.\rDas Bild von Ä ist in keiner Sicherung mehr; das Produkt kommt "
              "ohne Bild zurück.");
}

#ifndef _WIN32
// A copy in a set that is a link, or lies behind one, is passed over even
// when what it leads to has the picture's bytes: the older plain copy is
// taken, and without one the picture counts as lost.
TEST_F(picture_recovery_test, a_copy_behind_a_link_is_never_taken) {
    const std::string a = "picture A";
    write_bytes(picture("5"), a);
    const std::vector<kept_picture> kept = kept_pictures_of(data_dir, {"5"});
    const std::string older = save("5", nullptr);
    save("5", &a);
    const std::string newest = save("5", nullptr);
    temp_folder outside;
    write_bytes(outside.file("5.jpg"), a);
    fs::create_directories(native_path(outside.file("img")));
    write_bytes(outside.file("img/5.jpg"), a);
    const auto plant = [&](const std::string& set, const std::string& name, const std::string& to) {
        const fs::path at = native_path(set + with_native_separators(name));
        fs::remove_all(at);
        fs::create_symlink(native_path(to), at);
    };
    struct case_t {
        const char* what;
        std::function<void()> plant_newest, plant_older;
    };
    const case_t cases[] = {
        {"the file a link", [&] { plant(newest, "data/img/5.jpg", outside.file("5.jpg")); },
         [&] { plant(older, "data/img/5.jpg", outside.file("5.jpg")); }},
        {"the data folder a link", [&] { plant(newest, "data", outside.path()); },
         [&] { plant(older, "data", outside.path()); }},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(native_path(older + "data"));
        fs::create_directories(native_path(older + with_native_separators("data/img")));
        write_bytes(older + with_native_separators("data/img/5.jpg"), a);
        c.plant_newest();
        picture_changes changes;
        EXPECT_TRUE(bring_back(changes, kept).empty());
        ASSERT_NE(changes.waiting("5"), nullptr);
        EXPECT_EQ(changes.waiting("5")->source_path,
                  older + with_native_separators("data/img/5.jpg"));
        c.plant_older();
        picture_changes none;
        EXPECT_EQ(bring_back(none, kept), std::vector<std::string>{"5"});
        EXPECT_TRUE(none.empty());
    }
}
#endif

} // namespace
} // namespace korvana::test
