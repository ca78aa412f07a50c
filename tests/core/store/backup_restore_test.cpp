// Reading backup sets back and restoring one as a save of its own.

#include "shop/saved_names.h"
#include "store/backup_restore.h"
#include "store/backup_sets.h"
#include "store/error.h"
#include "store/files.h"
#include "store/save_batch.h"
#include "store/shop_file_states.h"

#include "file_helpers.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

namespace korvana::test {
namespace {

namespace fs = std::filesystem;

// A shop and program folder after one products save: it replaced products.js,
// products.dat and 5.jpg, removed 6.jpg and created 7.jpg.
class backup_restore_test : public ::testing::Test {
protected:
    temp_folder program;
    temp_folder shop;
    // Built from the paths of the two folders above, so it has to stay declared after them:
    // members are initialised in the order of their declaration.
    backup_places places{program.path(), shop.path()};
    // Fixed times instead of the clock. The minute up to later gives a second set a folder name of
    // its own, which the tests of order and of restoring rely on.
    const std::time_t first = 1'800'000'000;
    const std::time_t later = first + 60;
    std::string set_name;

    // The old files are written directly and the new ones through the batch, so the set holds the
    // "alt" bytes and the folders the "neu" ones. 7.jpg has no old bytes, and 6.jpg has no new
    // ones.
    backup_restore_test() {
        fs::create_directories(native_path(shop.file("data/img")));
        write_bytes(data("products.js"), "alt js");
        write_bytes(data("img/5.jpg"), "alt 5");
        write_bytes(data("img/6.jpg"), "alt 6");
        write_bytes(program.file("products.dat"), "alt dat");
        save_batch batch(places, "Produkte");
        batch.write(data("img/5.jpg"), "neu 5");
        batch.write(data("img/7.jpg"), "neu 7");
        batch.write(data("products.js"), "neu js");
        batch.write(program.file("products.dat"), "neu dat");
        batch.remove(data("img/6.jpg"));
        const std::string set = batch.publish(first);
        // publish returns the set's folder with a final separator. parent_path takes off that
        // separator and filename then gives the folder's name; filename alone would be empty.
        set_name = path_text(native_path(set).parent_path().filename()).value();
        // The save's pruning reads the sets' lists in a thread of its own;
        // Windows refuses to remove a list it has open.
        backup_set_names(program.path()); // waits for the pruning
    }
    std::string data(const std::string& name) const { return shop.file("data/" + name); }
    std::string in_set(const std::string& name) const {
        return backup_root(program.path()) + set_name + native_separator +
               with_native_separators(name);
    }
    // A snapshot of both folders, from name to bytes. The prefix keeps the program's files apart
    // from the shop's in one map, and comparing two snapshots shows any file added, lost or
    // changed.
    std::map<std::string, std::string> everything() const {
        auto files = files_below(shop.path());
        for (auto& [name, bytes] : files_below(program.path()))
            files["program/" + name] = bytes;
        return files;
    }
};

TEST_F(backup_restore_test, reads_the_list_of_a_set) {
    const backup_set set = read_backup_set(program.path(), set_name);
    EXPECT_EQ(set.kind, "Produkte");
    EXPECT_TRUE(set.listed);
    // Collected in a map, so the test does not depend on the order of the list's entries. Files of
    // the program folder are listed under Programm/, all others relative to the shop's root.
    std::map<std::string, backup_change> entries;
    for (const backup_entry& entry : set.entries)
        entries[entry.name] = entry.change;
    EXPECT_EQ(entries, (std::map<std::string, backup_change>{
                           {"data/img/5.jpg", backup_change::replaced},
                           {"data/img/7.jpg", backup_change::created},
                           {"data/products.js", backup_change::replaced},
                           {"Programm/products.dat", backup_change::replaced},
                           {"data/img/6.jpg", backup_change::removed},
                       }));
}

// Without the list only the kept bytes speak. 7.jpg was created by the save and left none, so four
// names remain of five, and the removed 6.jpg can no longer be told from a replaced file.
TEST_F(backup_restore_test, a_set_without_its_list_holds_the_files_found_in_it) {
    fs::remove(native_path(in_set("Sicherung.txt")));
    const backup_set set = read_backup_set(program.path(), set_name);
    EXPECT_FALSE(set.listed);
    EXPECT_EQ(set.kind, "");
    std::vector<std::string> names;
    for (const backup_entry& entry : set.entries) {
        names.push_back(entry.name);
        EXPECT_EQ(entry.change, backup_change::replaced);
    }
    // The order in which a folder's files are found is not fixed. Sorting goes by byte value,
    // which puts the capital P before the small d.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Programm/products.dat", "data/img/5.jpg",
                                               "data/img/6.jpg", "data/products.js"}));
}

TEST_F(backup_restore_test, lists_the_sets_newest_first) {
    save_batch batch(places, "Kategorien");
    batch.write(data("products.js"), "dritte");
    batch.publish(later);
    // A second save in the same second must not share the first one's folder, so its name gets the
    // ending _2. It counts as the newer set and comes first, before the one without an ending and
    // the set of the constructor.
    save_batch same_second(places, "Kategorien");
    same_second.write(data("products.js"), "vierte");
    same_second.publish(later);
    std::vector<std::string> names;
    for (const backup_set& set : read_backup_sets(program.path()))
        names.push_back(set.folder_name);
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0], names[1] + "_2");
    EXPECT_EQ(names[2], set_name);
}

TEST_F(backup_restore_test, restores_every_file_and_keeps_what_it_replaces_in_a_new_set) {
    // The returned path ends in a separator, which is why names are simply appended to it below.
    const std::string new_set =
        restore_backup_set(places, set_name, saved_names_of(shop.file("data/")), later);
    EXPECT_EQ(read_bytes(data("products.js")), "alt js");
    EXPECT_EQ(read_bytes(data("img/5.jpg")), "alt 5");
    EXPECT_EQ(read_bytes(data("img/6.jpg")), "alt 6");
    EXPECT_FALSE(fs::exists(native_path(data("img/7.jpg")))); // created by the save, so removed
    EXPECT_EQ(read_bytes(program.file("products.dat")), "alt dat");

    ASSERT_FALSE(new_set.empty());
    EXPECT_EQ(read_bytes(new_set + "data/products.js"), "neu js");
    EXPECT_EQ(read_bytes(new_set + "data/img/7.jpg"), "neu 7");
    EXPECT_EQ(read_bytes(new_set + "Programm/products.dat"), "neu dat");
    // The list starts with the kind of save and then tells what the restore did, not the save
    // before it: 6.jpg came back and is new, 7.jpg was taken away and is removed.
    const std::string list = read_bytes(new_set + "Sicherung.txt");
    EXPECT_EQ(list.rfind("Wiederherstellung\r\n", 0), 0u);
    EXPECT_NE(list.find("neu data/img/6.jpg\r\n"), std::string::npos);
    EXPECT_NE(list.find("entfernt data/img/7.jpg\r\n"), std::string::npos);
}

TEST_F(backup_restore_test, restoring_the_restores_own_set_undoes_the_restore) {
    // The shop file states hold the files' times of change, which a restore renews.
    const auto without_sets = [](std::map<std::string, std::string> files) {
        std::erase_if(files, [](const auto& file) {
            return file.first.starts_with("program/Sicherungen/") ||
                   file.first == "program/shopdateien.txt";
        });
        return files;
    };
    const auto after_save = without_sets(everything());
    const std::string new_set =
        restore_backup_set(places, set_name, saved_names_of(shop.file("data/")), later);
    const std::string undo_name = path_text(native_path(new_set).parent_path().filename()).value();
    // The undo is a restore like any other, with a set and a time of its own. It brings 7.jpg back
    // and removes 6.jpg again, because the first restore's list has them as removed and new.
    restore_backup_set(places, undo_name, saved_names_of(shop.file("data/")), later + 60);
    EXPECT_EQ(without_sets(everything()), after_save);
    // The states file was left out of the comparison above, so this checks the part that counts:
    // after the undo the state kept for the products script is that of the bytes now in the shop.
    EXPECT_EQ(shop_file_states::load(program.path()).find(data("products.js")),
              state_of_bytes("neu js"));
}

// One listed file is missing while the others could still be restored. The unchanged snapshot
// shows that all files are checked first: no file is restored and no new set is begun.
TEST_F(backup_restore_test, a_damaged_set_is_refused_naming_the_file_before_anything_is_written) {
    fs::remove(native_path(in_set("data/img/5.jpg")));
    const auto before = everything();
    try {
        restore_backup_set(places, set_name, saved_names_of(shop.file("data/")), later);
        FAIL() << "restored a damaged set";
    } catch (const error& e) {
        EXPECT_EQ(e.kind(), error_kind::file_open);
        EXPECT_EQ(std::string(e.what()), "Die Datei " + in_set("data/img/5.jpg") +
                                             " der Sicherung kann nicht gelesen werden. Es wurde "
                                             "nichts wiederhergestellt.");
    }
    EXPECT_EQ(everything(), before);
}

TEST_F(backup_restore_test, names_that_would_leave_the_two_folders_are_refused) {
    // Names are judged by their form, not by where they would lead: data//x and ./x would stay
    // inside the shop folder and are refused all the same. Backslashes and a drive letter are
    // refused on every platform, not just on Windows.
    for (const char* name : {"../agb.html", "data/../../x", "/etc/passwd", "Programm/../x",
                             "data//x", "", "Programm/", "C:\\x", "data\\..\\x", "./x"}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(restore_target(places, name), error);
    }
    // Programm/ is replaced by the program folder; any other name is taken from the shop's root,
    // with native separators.
    EXPECT_EQ(restore_target(places, "data/img/5.jpg"), with_native_separators(data("img/5.jpg")));
    EXPECT_EQ(restore_target(places, "Programm/products.dat"), program.file("products.dat"));
    EXPECT_EQ(restore_target(places, "agb.html"), shop.file("agb.html"));
}

TEST_F(backup_restore_test, a_set_naming_an_escaping_file_writes_nothing) {
    // The first entry is a good one and comes before the escaping name, so a restore that checked
    // each name just before writing it would already have replaced products.js.
    write_bytes(in_set("Sicherung.txt"), "Text\r\nersetzt data/products.js\r\nneu ../evil\r\n");
    const auto before = everything();
    try {
        restore_backup_set(places, set_name, saved_names_of(shop.file("data/")), later);
        FAIL() << "restored a set with an escaping name";
    } catch (const error& e) {
        EXPECT_EQ(e.kind(), error_kind::format);
        EXPECT_NE(std::string(e.what()).find("\"../evil\""), std::string::npos);
    }
    EXPECT_EQ(everything(), before);
}

// Only what a save writes comes back: plain files under the names of the
// working copies, the pages, the scripts and the pictures, each once.
TEST_F(backup_restore_test, a_set_with_other_names_or_a_name_twice_is_refused) {
    // A valid entry stands in each list, so a refusal can only come from the entry next to it, and
    // the snapshot would show if the valid one had been written anyway.
    const std::string kept = "ersetzt data/products.js\r\n";
    struct case_t {
        const char* list;
        const char* named;
    };
    // Each case misses the saved names in its own way: a program file that is no working copy, a
    // folder below the pictures, a name that is no script, and a page the shop does not have. The
    // message has to quote the name.
    const case_t cases[] = {
        {"Programm/korvana", "\"Programm/korvana\", die das Programm nicht speichert"},
        {"Programm/config.ini", "\"Programm/config.ini\", die das Programm nicht speichert"},
        {"data/img/x/5.jpg", "\"data/img/x/5.jpg\", die das Programm nicht speichert"},
        {"data/.htaccess", "\"data/.htaccess\", die das Programm nicht speichert"},
        {"index.html", "\"index.html\", die das Programm nicht speichert"},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.list);
        // The file is really put into the set. Otherwise the restore could fail because it is
        // missing, and the check of names would go untested.
        write_bytes(in_set(c.list), "fremd");
        write_bytes(in_set("Sicherung.txt"),
                    "Produkte\r\n" + kept + "ersetzt " + c.list + "\r\nfertig\r\n");
        const auto before = everything();
        try {
            restore_backup_set(places, set_name, saved_names_of(shop.file("data/")), later);
            ADD_FAILURE() << "restored";
        } catch (const error& e) {
            EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
        }
        EXPECT_EQ(everything(), before);
    }
    // The same line twice counts once; one name with two changes refuses.
    write_bytes(in_set("Sicherung.txt"), "Produkte\r\n" + kept + kept + "fertig\r\n");
    // This restore succeeds and makes a set of its own at later, so the next attempt is given a
    // time one minute on.
    restore_backup_set(places, set_name, saved_names_of(shop.file("data/")), later);
    EXPECT_EQ(read_bytes(data("products.js")), "alt js");
    // The same file cannot be both put back and removed, so replaced and new for one name
    // contradict each other and the set is refused.
    write_bytes(in_set("Sicherung.txt"),
                "Produkte\r\n" + kept + "neu data/products.js\r\nfertig\r\n");
    EXPECT_THROW(
        restore_backup_set(places, set_name, saved_names_of(shop.file("data/")), later + 60),
        error);
}

#ifndef _WIN32
// A link in a set, to a folder or a file outside, is never followed: the set
// is refused before anything is written; and links to the set's own folder
// do not hold up the listing of a set without its list.
TEST_F(backup_restore_test, links_in_a_set_are_refused_and_never_followed) {
    temp_folder outside;
    write_bytes(outside.file("products.js"), "geheim");
    write_bytes(outside.file("5.jpg"), "geheim");
    // What stands at the name has to go before a link can take its place; remove_all is needed
    // because in the first case that is the whole data folder.
    const auto plant = [&](const std::string& name, const std::string& to) {
        fs::remove_all(native_path(in_set(name)));
        fs::create_symlink(native_path(to), native_path(in_set(name)));
    };
    struct case_t {
        const char* what;
        std::function<void()> plant;
    };
    // The functions only run inside the loop, after the sets were copied. The dangling link points
    // to a file never written, and it has to be reported as no regular file, like the other two,
    // not as missing.
    const case_t cases[] = {
        {"the data folder a link", [&] { plant("data", outside.path()); }},
        {"a file a link", [&] { plant("data/products.js", outside.file("products.js")); }},
        {"a dangling link", [&] { plant("data/img/5.jpg", outside.file("weg.jpg")); }},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.what);
        temp_folder copy;
        // Each case spoils the set, so the sets are copied before and put back after it.
        // remove_all deletes a link itself and not what it points to, so the outside folder is
        // still there for the next case.
        copy_tree(backup_root(program.path()), copy.path());
        c.plant();
        // Taken after the link was planted, so that the link is part of both snapshots and any
        // difference comes from the restore.
        const auto before = everything();
        try {
            restore_backup_set(places, set_name, saved_names_of(shop.file("data/")), later);
            ADD_FAILURE() << "restored";
        } catch (const error& e) {
            EXPECT_NE(std::string(e.what()).find("keine gewöhnliche Datei"), std::string::npos)
                << e.what();
        }
        EXPECT_EQ(everything(), before);
        fs::remove_all(native_path(backup_root(program.path())));
        copy_tree(copy.path(), backup_root(program.path()));
    }

    fs::remove(native_path(in_set("Sicherung.txt")));
    // Both links lead back to the folder they stand in, so following them would find the same
    // files again under ever longer names. The count stays at the four files with kept bytes.
    fs::create_directory_symlink(".", native_path(in_set("a")));
    fs::create_directory_symlink(".", native_path(in_set("data/b")));
    EXPECT_EQ(read_backup_set(program.path(), set_name).entries.size(), 4u);
}
#endif

// The ending for a further set in the same second, here _12, is not shown. A folder name that is
// not a date comes back unchanged, so there is still something to display.
TEST(backup_set_date, is_the_german_form_of_the_folder_name) {
    EXPECT_EQ(backup_set_date("2026-12-23_21-30-05"), "23.12.2026 21:30:05");
    EXPECT_EQ(backup_set_date("2026-01-02_03-04-05_12"), "02.01.2026 03:04:05");
    EXPECT_EQ(backup_set_date("anders"), "anders");
}

} // namespace
} // namespace korvana::test
