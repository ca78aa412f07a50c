// Saves and restores cut short at every step, as a kill would cut them, and
// the start after them: it leaves the shop and the working copies of one save.

#include "shop/saved_names.h"
#include "shop/stale_saves.h"
#include "store/backup_restore.h"
#include "store/files.h"
#include "store/save_batch.h"

#include "file_helpers.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

namespace korvana::test {
namespace {

namespace fs = std::filesystem;

// What a kill leaves: the save stops at its step, nothing of it runs on.
struct killed {};

// Stops every publish at its step number `at` (counted from 0).
class kill_at_step {
public:
    explicit kill_at_step(int at) {
        set_publish_step_hook([this, at](const std::string&) {
            if (steps_++ == at)
                throw killed{};
        });
    }
    ~kill_at_step() { set_publish_step_hook({}); }
    kill_at_step(const kill_at_step&) = delete;
    kill_at_step& operator=(const kill_at_step&) = delete;

private:
    int steps_ = 0;
};

using file_map = std::map<std::string, std::string>;

// A program folder and a shop after one products save.
class save_recovery_test : public ::testing::Test {
protected:
    temp_folder program;
    temp_folder shop;
    const std::string data_dir = shop.file("data") + native_separator;
    backup_places places = places_of_shop(data_dir, program.path());
    const std::time_t first = 1'800'000'000;

    save_recovery_test() {
        fs::create_directories(native_path(data_dir + "img"));
        write_bytes(data_dir + "products.js", "alt js");
        write_bytes(data_dir + "img/5.jpg", "alt 5");
        write_bytes(data_dir + "img/6.jpg", "alt 6");
        write_bytes(program.file("products.dat"), "alt dat");
        write_bytes(shop.file("agb.html"), "alt agb");
    }

    // The shop and the working copies, the sets and shop file states aside.
    file_map everything() const {
        file_map files = files_below(shop.path());
        for (auto& [name, bytes] : files_below(program.path()))
            if (!name.starts_with("Sicherungen/") && name != "shopdateien.txt")
                files["Programm/" + name] = bytes;
        return files;
    }

    // A price and a picked picture, a removed picture: the Products save.
    void save_products(std::time_t when) {
        save_batch batch(places, "Produkte");
        batch.write(data_dir + "img/5.jpg", "neu 5");
        batch.write(data_dir + "img/7.jpg", "neu 7");
        batch.write(data_dir + "products.js", "neu js");
        batch.write(program.file("products.dat"), "neu dat");
        batch.remove(data_dir + "img/6.jpg");
        batch.publish(when);
    }

    // The start after a kill.
    void start() {
        recover_interrupted_saves(program.path(), data_dir);
        remove_stale_saves(program.path(), data_dir);
    }

    // Runs `step_through` killed at each of its steps in turn, each followed by
    // a start, until it runs to its end: every start must leave the files as
    // they were before, the end as `after` says.
    void kill_at_every_step(const std::function<void()>& step_through,
                            const std::function<void()>& after) {
        const file_map before = everything();
        const auto sets_before = finished_backup_set_names(program.path());
        for (int at = 0;; ++at) {
            SCOPED_TRACE("killed at step " + std::to_string(at));
            bool was_killed = false;
            {
                kill_at_step kill(at);
                try {
                    step_through();
                } catch (const killed&) {
                    was_killed = true;
                }
            }
            if (!was_killed) {
                ASSERT_GT(at, 4); // the two marks and the renames were steps
                after();
                return;
            }
            start();
            EXPECT_EQ(everything(), before);
            EXPECT_EQ(finished_backup_set_names(program.path()), sets_before);
            for (const std::string& name : backup_set_names(program.path()))
                EXPECT_NE(backup_set_state(program.path(), name), set_state::begun) << name;
        }
    }
};

TEST_F(save_recovery_test, a_save_killed_at_any_step_is_rolled_back_at_the_next_start) {
    std::time_t when = first;
    kill_at_every_step([&] { save_products(++when); },
                       [&] {
                           const file_map now = everything();
                           EXPECT_EQ(now.at("data/img/5.jpg"), "neu 5");
                           EXPECT_EQ(now.at("data/img/7.jpg"), "neu 7");
                           EXPECT_EQ(now.at("data/products.js"), "neu js");
                           EXPECT_EQ(now.at("Programm/products.dat"), "neu dat");
                           EXPECT_EQ(now.count("data/img/6.jpg"), 0u);
                       });
}

TEST_F(save_recovery_test, a_restore_killed_at_any_step_is_rolled_back_at_the_next_start) {
    save_products(first);
    const std::string saved = finished_backup_set_names(program.path()).back();
    std::time_t when = first + 60;
    kill_at_every_step([&] { restore_backup_set(places, saved, saved_names_of(data_dir), ++when); },
                       [&] {
                           const file_map now = everything();
                           EXPECT_EQ(now.at("data/products.js"), "alt js");
                           EXPECT_EQ(now.at("data/img/6.jpg"), "alt 6");
                           EXPECT_EQ(now.count("data/img/7.jpg"), 0u);
                       });
}

// The set holds the replaced files by hard links (one file system here): a
// kill after the first renames leaves the old bytes only in the set, and the
// start puts them back without touching the set's files in place.
TEST_F(save_recovery_test, a_rollback_from_a_linked_set_brings_back_the_old_bytes) {
    file_map before = everything();
    const std::string set = backup_root(program.path()) + backup_set_name(first) + native_separator;
    bool linked = false;
    set_publish_step_hook([&](const std::string& path) {
        if (path == data_dir + "img/5.jpg") { // not yet renamed: one file by two names
            std::ofstream(native_path(data_dir + "products.js"), std::ios::binary | std::ios::app)
                << "!";
            linked = read_bytes(set + "data/products.js") == "alt js!";
            before["data/products.js"] = "alt js!";
        }
        if (path == program.file("products.dat"))
            throw killed{};
    });
    EXPECT_THROW(save_products(first), killed);
    set_publish_step_hook({});
    EXPECT_TRUE(linked);
    EXPECT_EQ(everything().at("data/products.js"), "neu js");
    start();
    EXPECT_EQ(everything(), before);
    EXPECT_TRUE(backup_set_names(program.path()).empty());
}

// The set and its list marked "begonnen" are made while the files are being
// written: a kill then leaves the list in place and the temporary files half
// written (the list marked "fertig" among them). The start rolls the save
// back, the targets being untouched, and no temporary file stays.
TEST_F(save_recovery_test, a_save_killed_while_its_files_are_written_is_rolled_back) {
    const file_map before = everything();
    std::map<std::string, std::string> temps; // path, bytes cut in half
    set_publish_step_hook([&](const std::string& path) {
        if (path != data_dir + "img/5.jpg")
            return;
        for (const std::string& folder : {shop.path(), program.path()})
            for (const auto& [name, bytes] : files_below(folder))
                if (is_temp_file_name(fs::path(name).filename().string()))
                    temps[folder + name] = bytes.substr(0, bytes.size() / 2);
        throw killed{};
    });
    EXPECT_THROW(save_products(first), killed);
    set_publish_step_hook({});
    EXPECT_EQ(backup_set_state(program.path(), backup_set_name(first)), set_state::begun);
    EXPECT_EQ(temps.size(), 5u); // four files and the finished list
    for (const auto& [path, bytes] : temps)
        write_bytes(path, bytes);
    start();
    EXPECT_EQ(everything(), before);
    EXPECT_TRUE(backup_set_names(program.path()).empty());
}

// A save that replaces nothing keeps no set once done; cut short, its start
// removes what it created.
TEST_F(save_recovery_test, a_save_of_new_files_only_is_rolled_back_too) {
    std::time_t when = first;
    kill_at_every_step(
        [&] {
            save_batch batch(places, "Produkte");
            batch.write(data_dir + "img/8.jpg", "neu 8");
            batch.write(data_dir + "categories.js", "neu");
            batch.write(program.file("categories.dat"), "neu");
            batch.publish(++when);
        },
        [&] {
            EXPECT_EQ(everything().at("data/img/8.jpg"), "neu 8");
            EXPECT_TRUE(finished_backup_set_names(program.path()).empty());
        });
}

// The start removes the sets a kill left without a list once a later set is
// finished; such sets never count among the kept ones nor are offered.
TEST_F(save_recovery_test, sets_without_a_list_go_once_a_later_set_is_finished) {
    const std::string root = backup_root(program.path());
    const auto plant = [&](std::time_t when) {
        const std::string set = root + backup_set_name(when) + native_separator;
        fs::create_directories(native_path(set + "data"));
        write_bytes(set + "data/products.js", "halb");
        return backup_set_name(when);
    };
    const std::string older = plant(first - 60);
    save_products(first);
    const std::string newer = plant(first + 60);
    prune_backup_sets(program.path(), 1);
    EXPECT_EQ(backup_set_names(program.path()).size(), 3u);
    EXPECT_EQ(read_backup_sets(program.path()).size(), 1u);

    start();
    EXPECT_EQ(backup_set_names(program.path()),
              (std::vector<std::string>{backup_set_name(first), newer}));
    EXPECT_NE(older, newer);
}

} // namespace
} // namespace korvana::test
