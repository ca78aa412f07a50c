// One save of several files: staged first, a backup set of what it replaces,
// then put in place; the backup sets' names, places and pruning.

#include "message_helpers.h"
#include "store/backup_sets.h"
#include "store/error.h"
#include "store/files.h"
#include "store/save_batch.h"

#include "file_helpers.h"
#include "small_file_system.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace korvana::test {
namespace {

namespace fs = std::filesystem;

// A program folder and a shop with its data folder, holding old files.
class save_batch_test : public ::testing::Test {
protected:
    test::temp_folder program;
    test::temp_folder shop;
    backup_places places{program.path(), shop.path()};
    const std::time_t noon = 1'800'000'000; // any fixed time

    save_batch_test() {
        fs::create_directories(native_path(shop.file("data/img")));
        test::write_bytes(shop.file("data/products.js"), "alt js");
        test::write_bytes(shop.file("data/img/5.jpg"), "alt 5");
        test::write_bytes(program.file("products.dat"), "alt dat");
    }
    std::string data(const std::string& name) const { return shop.file("data/" + name); }
    std::string set_folder(const std::string& name) const {
        return backup_root(program.path()) + name + native_separator;
    }
};

TEST_F(save_batch_test, publishes_in_order_and_keeps_what_it_replaces_and_removes) {
    save_batch batch(places, "Produkte");
    batch.write(data("/img/6.jpg"), "neu 6");
    batch.write(data("products.js"), "neu js");
    batch.write(program.file("products.dat"), "neu dat");
    batch.remove(data("/img/5.jpg"));
    const std::string set = batch.publish(noon);

    EXPECT_EQ(set, set_folder(backup_set_name(noon)));
    EXPECT_EQ(files_below(shop.path()),
              (std::map<std::string, std::string>{{"data/img/6.jpg", "neu 6"},
                                                  {"data/products.js", "neu js"}}));
    EXPECT_EQ(test::read_bytes(program.file("products.dat")), "neu dat");
    EXPECT_EQ(files_below(set), (std::map<std::string, std::string>{
                                    {"data/products.js", "alt js"},
                                    {"data/img/5.jpg", "alt 5"},
                                    {"Programm/products.dat", "alt dat"},
                                    {"Sicherung.txt", "Produkte\r\n"
                                                      "neu data/img/6.jpg\r\n"
                                                      "ersetzt data/products.js\r\n"
                                                      "ersetzt Programm/products.dat\r\n"
                                                      "entfernt data/img/5.jpg\r\n"
                                                      "fertig\r\n"}}));
}

TEST_F(save_batch_test, a_save_that_replaces_nothing_makes_no_set) {
    save_batch batch(places, "Text");
    batch.write(shop.file("agb.html"), "neu");
    EXPECT_EQ(batch.publish(noon), "");
    EXPECT_TRUE(backup_set_names(program.path()).empty());
}

// A failure before the renames changes no file and leaves no set and no
// temporary file behind.
TEST_F(save_batch_test, a_failure_before_the_renames_leaves_every_file_as_it_was) {
    const auto shop_before = files_below(shop.path());
    const auto program_before = files_below(program.path());
    fs::create_directory(native_path(data("busy.jpg"))); // a folder where a file goes
    struct failing {
        const char* name;
        std::string path;
    };
    const failing cases[] = {{"a missing folder", data("img/missing/7.jpg")},
                             {"a folder at the path", data("busy.jpg")}};
    // The files are written two at a time: whichever place the failing one
    // has, the error is its own, and a later failure does not hide it.
    for (const failing& c : cases)
        for (std::size_t place = 0; place < 4; ++place) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(place));
            std::vector<std::string> paths{data("products.js"), program.file("products.dat"),
                                           data("welcome.js")};
            paths.insert(paths.begin() + static_cast<std::ptrdiff_t>(place), c.path);
            if (place < 2)
                paths.push_back(data("img/missing/late.jpg"));
            save_batch batch(places, "Produkte");
            for (const std::string& path : paths)
                batch.write(path, "neu");
            try {
                batch.publish(noon);
                ADD_FAILURE() << "no error";
            } catch (const error& e) {
                EXPECT_EQ(e.kind(), error_kind::file_create);
                EXPECT_EQ(first_line(e.what()), "Cannot create file " + c.path);
            }
            EXPECT_EQ(files_below(shop.path()), shop_before);
            EXPECT_EQ(files_below(program.path()), program_before);
        }
}

TEST_F(save_batch_test, a_backup_that_cannot_be_written_stops_the_save) {
    test::write_bytes(program.file("Sicherungen"), "eine Datei, kein Ordner");
    const auto shop_before = files_below(shop.path());
    save_batch batch(places, "Produkte");
    batch.write(data("products.js"), "neu js");
    batch.remove(data("/img/5.jpg"));
    try {
        batch.publish(noon);
        ADD_FAILURE() << "no error";
    } catch (const error& e) {
        EXPECT_EQ(std::string(e.what()), "Die Sicherungskopie " +
                                             set_folder(backup_set_name(noon)) +
                                             " konnte nicht angelegt werden. Es wurde nichts "
                                             "gespeichert.");
    }
    EXPECT_EQ(files_below(shop.path()), shop_before);
    EXPECT_EQ(test::read_bytes(program.file("products.dat")), "alt dat");

    // The set is made while the files are written: a write that fails too
    // gives its error, as it names the file the save could not write.
    save_batch both(places, "Produkte");
    both.write(data("products.js"), "neu js");
    both.write(data("img/missing/7.jpg"), "neu 7");
    try {
        both.publish(noon);
        ADD_FAILURE() << "no error";
    } catch (const error& e) {
        EXPECT_EQ(first_line(e.what()), "Cannot create file " + data("img/missing/7.jpg"));
    }
    EXPECT_EQ(files_below(shop.path()), shop_before);
}

TEST_F(save_batch_test, a_full_disk_names_the_file_and_changes_nothing) {
#ifdef __linux__
    const std::string small = shop.file("data/img/");
    test::small_file_system full(small);
    if (!full.mounted())
        GTEST_SKIP() << "cannot mount a small tmpfs here (needs root or CAP_SYS_ADMIN)";
    save_batch batch(places, "Produkte");
    batch.write(small + "1.jpg", std::string(20'000, '1'));
    batch.write(small + "2.jpg", std::string(200'000, '2'));
    batch.write(data("products.js"), "neu js");
    try {
        batch.publish(noon);
        ADD_FAILURE() << "no error";
    } catch (const error& e) {
        EXPECT_EQ(e.kind(), error_kind::write);
        EXPECT_EQ(first_line(e.what()), "Stream write error");
        // The two are written at once: either may find the disk full.
        const auto names = [&](const char* file) {
            return std::string_view(e.what()).ends_with(
                "\rDie Datei " + small + file +
                " konnte nicht geschrieben werden. Es wurde nichts gespeichert.");
        };
        EXPECT_TRUE(names("1.jpg") || names("2.jpg")) << e.what();
    }
    EXPECT_TRUE(fs::is_empty(native_path(small)));
    EXPECT_EQ(test::read_bytes(data("products.js")), "alt js");
#else
    GTEST_SKIP() << no_small_file_system;
#endif
}

// Puts a folder holding a file where `path` is, so that renaming onto it or
// removing it fails.
void block_with_a_folder(const std::string& path) {
    fs::remove(native_path(path));
    fs::create_directories(native_path(path));
    test::write_bytes(path + "/x", "x");
}

// Makes the step of one path fail once the steps before it are done.
class failing_step {
public:
    explicit failing_step(std::string path, std::function<void(const std::string&)> sabotage)
        : path_(std::move(path)) {
        set_publish_step_hook([this, sabotage](const std::string& p) {
            if (p == path_)
                sabotage(p);
        });
    }
    ~failing_step() { set_publish_step_hook({}); }
    failing_step(const failing_step&) = delete;
    failing_step& operator=(const failing_step&) = delete;

private:
    std::string path_;
};

TEST_F(save_batch_test, a_failure_while_renaming_or_removing_puts_every_file_back) {
    fs::create_directories(native_path(data("neu")));
    struct failing {
        const char* name;
        std::string path;
        std::function<void(const std::string&)> sabotage;
        std::string first_line;
    };
    const failing cases[] = {
        {"a rename whose folder became a file", data("neu/7.jpg"),
         [](const std::string& p) {
             fs::remove_all(native_path(folder_of(p)));
             test::write_bytes(p.substr(0, p.size() - 6), "Datei");
         },
         "Cannot create file " + data("neu/7.jpg")},
        {"a removal of a file that became a folder", data("img/5.jpg"), block_with_a_folder,
         "Die Datei " + data("img/5.jpg") + " konnte nicht entfernt werden."},
    };
    for (const failing& c : cases) {
        SCOPED_TRACE(c.name);
        test::temp_folder copy;
        copy_tree(shop.path(), copy.path());
        const auto program_before = files_below(program.path());
        save_batch batch(places, "Produkte");
        batch.write(data("products.js"), "neu js");
        batch.write(data("img/6.jpg"), "neu 6");
        batch.write(program.file("products.dat"), "neu dat");
        batch.write(data("neu/7.jpg"), "neu 7");
        batch.remove(data("img/5.jpg"));
        failing_step fail(c.path, c.sabotage);
        try {
            batch.publish(noon);
            ADD_FAILURE() << "no error";
        } catch (const error& e) {
            EXPECT_EQ(first_line(e.what()), c.first_line);
            EXPECT_TRUE(std::string_view(e.what()).ends_with(
                "\rDer Shop wurde so belassen, wie er war; es wurde nichts gespeichert."))
                << e.what();
        }
        // Every file but the one spoilt is as it was, and no set is left.
        auto expected = files_below(copy.path());
        auto now = files_below(shop.path());
        std::erase_if(expected, [](const auto& f) {
            return f.first.starts_with("data/neu") || f.first.starts_with("data/img/5.jpg");
        });
        std::erase_if(now, [](const auto& f) {
            return f.first.starts_with("data/neu") || f.first.starts_with("data/img/5.jpg");
        });
        EXPECT_EQ(now, expected);
        EXPECT_EQ(files_below(program.path()), program_before);
        EXPECT_TRUE(backup_set_names(program.path()).empty());
        // The next case starts from the old shop again.
        fs::remove_all(native_path(data("")));
        copy_tree(copy.path() + "data", data(""));
    }
}

// The shop's pictures on a small disk that is full once the batch's files
// are staged and the step after the third rename fails: the old pictures
// still fit back, since the files not put in place give up their space.
TEST_F(save_batch_test, a_full_disk_while_renaming_still_puts_every_file_back) {
#ifdef __linux__
    const std::string small = shop.file("data/img/");
    test::small_file_system disk(small);
    if (!disk.mounted())
        GTEST_SKIP() << "cannot mount a small tmpfs here (needs root or CAP_SYS_ADMIN)";
    for (const char* name : {"1.jpg", "2.jpg", "3.jpg"})
        test::write_bytes(small + name, std::string(12'000, name[0]));
    const auto shop_before = files_below(shop.path());
    const auto program_before = files_below(program.path());
    save_batch batch(places, "Produkte");
    batch.write(small + "1.jpg", std::string(4'000, 'a'));
    batch.write(small + "2.jpg", std::string(4'000, 'b'));
    batch.write(small + "3.jpg", std::string(4'000, 'c'));
    batch.write(program.file("products.dat"), "neu dat");
    batch.write(small + "4.jpg", std::string(12'000, 'd'));
    failing_step fail(program.file("products.dat"), [&](const std::string& p) {
        // What the renames freed is taken by another program.
        test::write_bytes(small + "fremd", std::string(12'000 * 3 - 4'000 * 3, 'f'));
        block_with_a_folder(p);
    });
    EXPECT_THROW(batch.publish(noon), error);
    auto program_now = files_below(program.path());
    EXPECT_EQ(program_now.erase("products.dat/x"), 1u);
    auto expected_program = program_before;
    expected_program.erase("products.dat");
    EXPECT_EQ(program_now, expected_program);
    auto shop_now = files_below(shop.path());
    EXPECT_EQ(shop_now.erase("data/img/fremd"), 1u);
    EXPECT_EQ(shop_now, shop_before);
#else
    GTEST_SKIP() << no_small_file_system;
#endif
}

TEST_F(save_batch_test, sets_of_the_same_second_are_numbered_and_only_the_newest_30_stay) {
    fs::create_directories(native_path(backup_root(program.path()) + "eigener Ordner"));
    for (int i = 0; i < 30; ++i) {
        fs::create_directories(native_path(set_folder(backup_set_name(noon - 3600 - i))));
        test::write_bytes(set_folder(backup_set_name(noon - 3600 - i)) + "Sicherung.txt",
                          "Text\r\n");
    }
    const std::string oldest = backup_set_name(noon - 3600 - 29);
    ASSERT_EQ(backup_set_names(program.path()).front(), oldest);

    for (const char* bytes : {"eins", "zwei"}) {
        save_batch batch(places, "Produkte");
        batch.write(data("products.js"), bytes);
        batch.publish(noon);
    }
    const std::vector<std::string> sets = backup_set_names(program.path());
    ASSERT_EQ(sets.size(), 30u);
    EXPECT_EQ(sets.front(), backup_set_name(noon - 3600 - 27)); // the two oldest went
    EXPECT_EQ(sets[28], backup_set_name(noon));
    EXPECT_EQ(sets[29], backup_set_name(noon) + "_2");
    EXPECT_EQ(test::read_bytes(set_folder(sets[29]) + "data/products.js"), "eins");
    EXPECT_TRUE(fs::exists(native_path(backup_root(program.path()) + "eigener Ordner")));
}

// On one file system the set takes the replaced file by a second name, no
// copy: while the save runs both names share the bytes; once the new file is
// renamed over the old name, they are the set's alone.
TEST_F(save_batch_test, a_set_keeps_the_replaced_file_by_a_hard_link) {
    const std::string js = data("products.js");
    const std::string kept = set_folder(backup_set_name(noon)) + "data/products.js";
    // What is written into the old file in place shows in the set too:
    // one file by two names (which the program itself never does).
    bool linked = false;
    failing_step look(js, [&](const std::string&) {
        std::ofstream(native_path(js), std::ios::binary | std::ios::app) << "!";
        linked = test::read_bytes(kept) == "alt js!";
    });
    save_batch batch(places, "Produkte");
    batch.write(js, "neu js");
    batch.write(program.file("products.dat"), "neu dat");
    batch.publish(noon);
    EXPECT_TRUE(linked);
    EXPECT_EQ(test::read_bytes(js), "neu js");
    EXPECT_EQ(test::read_bytes(kept), "alt js!");
}

// Across file systems (the pictures on a disk of their own) the set gets a
// copy, and a failed save puts the old bytes back from it.
TEST_F(save_batch_test, a_set_on_another_file_system_gets_a_copy) {
#ifdef __linux__
    const std::string small = shop.file("data/img/");
    test::small_file_system disk(small);
    if (!disk.mounted())
        GTEST_SKIP() << "cannot mount a small tmpfs here (needs root or CAP_SYS_ADMIN)";
    test::write_bytes(small + "5.jpg", "alt 5");
    const std::string kept = set_folder(backup_set_name(noon)) + "data/img/5.jpg";
    bool copied = false;
    failing_step fail(program.file("products.dat"), [&](const std::string& p) {
        std::ofstream(native_path(small + "5.jpg"), std::ios::binary | std::ios::app) << "!";
        copied = test::read_bytes(kept) == "alt 5";
        block_with_a_folder(p);
    });
    save_batch batch(places, "Produkte");
    batch.write(small + "5.jpg", "neu 5");
    batch.write(program.file("products.dat"), "neu dat");
    EXPECT_THROW(batch.publish(noon), error);
    EXPECT_TRUE(copied);
    EXPECT_EQ(test::read_bytes(small + "5.jpg"), "alt 5"); // put back from the copy
#else
    GTEST_SKIP() << no_small_file_system;
#endif
}

// Beyond the count, the oldest finished sets go while all sets together
// take more than the budget; the newest ones always stay, and sets of other
// states count in the size but are never removed here.
TEST_F(save_batch_test, sets_go_oldest_first_while_all_together_exceed_the_budget) {
    struct budget_case {
        std::uint64_t budget;
        std::size_t always_kept;
        std::vector<int> left; // the finished sets left, by their hour
    };
    const budget_case cases[] = {
        {10'000, 3, {1, 2, 3, 4, 5}}, // within the budget
        {583, 3, {1, 2, 3, 4, 5}},    // just within: 5 x (100 + 4) + 50 + 13
        {582, 3, {2, 3, 4, 5}},       // one byte over
        {420, 3, {3, 4, 5}},          // two must go
        {420, 1, {3, 4, 5}},          // two suffice
        {100, 3, {3, 4, 5}},          // the newest three stay whatever their size
        {100, 1, {5}},
    };
    for (const budget_case& c : cases) {
        SCOPED_TRACE("budget " + std::to_string(c.budget));
        fs::remove_all(native_path(backup_root(program.path())));
        const auto plant = [&](int hour, std::size_t bytes, std::string_view mark) {
            const std::string set = set_folder(backup_set_name(noon + hour * 3600));
            fs::create_directories(native_path(set + "data"));
            test::write_bytes(set + "data/products.js", std::string(bytes, 'x'));
            test::write_bytes(set + "Sicherung.txt", "P\r\n" + std::string(mark));
        };
        for (int hour = 1; hour <= 5; ++hour)
            plant(hour, 100, "\n");
        plant(6, 50, "begonnen\r\n");
        prune_backup_sets(program.path(), 30, c.budget, c.always_kept);
        std::vector<std::string> expected;
        for (const int hour : c.left)
            expected.push_back(backup_set_name(noon + hour * 3600));
        EXPECT_EQ(finished_backup_set_names(program.path()), expected);
        EXPECT_EQ(backup_set_names(program.path()).size(), expected.size() + 1);
    }
}

// A save's pruning leaves the dropped sets' folders to a thread of its own;
// whoever lists the sets next finds them gone, never half-removed.
TEST_F(save_batch_test, sets_pruned_aside_are_gone_for_the_next_listing) {
    for (int hour = 1; hour <= 32; ++hour) {
        const std::string set = set_folder(backup_set_name(noon + hour * 3600));
        fs::create_directories(native_path(set + "data"));
        test::write_bytes(set + "data/products.js", "x");
        test::write_bytes(set + "Sicherung.txt", "P\r\nfertig\r\n");
    }
    prune_backup_sets_aside(program.path());
    const std::vector<std::string> names = backup_set_names(program.path());
    ASSERT_EQ(names.size(), 30u);
    EXPECT_EQ(names.front(), backup_set_name(noon + 3 * 3600));
    EXPECT_EQ(finished_backup_set_names(program.path()), names);
    EXPECT_FALSE(fs::exists(native_path(set_folder(backup_set_name(noon + 3600)))));
}

TEST(backup_sets, names_and_places) {
    std::tm local{};
    local.tm_year = 126;
    local.tm_mon = 11;
    local.tm_mday = 23;
    local.tm_hour = 21;
    local.tm_min = 30;
    local.tm_sec = 5;
    local.tm_isdst = -1;
    const std::time_t when = std::mktime(&local);
    EXPECT_EQ(backup_set_name(when), "2026-12-23_21-30-05");
    for (const char* name : {"2026-12-23_21-30-05", "2026-12-23_21-30-05_2"})
        EXPECT_TRUE(is_backup_set_name(name)) << name;
    for (const char* name : {"2026-12-23", "2026-12-23_21-30-05_", "2026-12-23_21-30-05x",
                             "eigener Ordner", "2026-1a-23_21-30-05"})
        EXPECT_FALSE(is_backup_set_name(name)) << name;

    const backup_places places{"/p/prog/", "/p/shop/"};
    const std::pair<const char*, const char*> cases[] = {
        {"/p/shop/data//img/5.jpg", "data/img/5.jpg"},
        {"/p/shop/agb.html", "agb.html"},
        {"/p/prog/products.dat", "Programm/products.dat"},
        {"/anderswo/x.js", "x.js"},
    };
    for (const auto& [path, name] : cases)
        EXPECT_EQ(name_in_backup(places, path), name) << path;
    // A program folder inside the shop is the deeper place.
    EXPECT_EQ(name_in_backup({"/p/shop/prog/", "/p/shop/"}, "/p/shop/prog/wir.dat"),
              "Programm/wir.dat");
}

TEST(staged_file, is_put_in_place_only_by_commit_or_put_in_place) {
    test::temp_folder dir;
    const std::string path = dir.file("a.dat");
    test::write_bytes(path, "alt");
    {
        staged_file staged(path, "neu");
        EXPECT_EQ(test::read_bytes(path), "alt");
    }
    EXPECT_EQ(files_below(dir.path()), (std::map<std::string, std::string>{{"a.dat", "alt"}}));
    staged_file staged(path, "neu");
    staged.commit();
    EXPECT_EQ(files_below(dir.path()), (std::map<std::string, std::string>{{"a.dat", "neu"}}));
    // Put in place with its folder synced later: in place all the same, and
    // nothing left for the staged file to remove.
    {
        staged_file later(path, "später");
        later.put_in_place();
    }
    sync_folder_of(path);
    EXPECT_EQ(files_below(dir.path()), (std::map<std::string, std::string>{{"a.dat", "später"}}));
}

} // namespace
} // namespace korvana::test
