// The remembered state of the shop's files: kept across loads, unknown for a
// missing or damaged file, and renewed by every save of the shop.

#include "store/files.h"
#include "store/save_batch.h"
#include "store/sha256.h"
#include "store/shop_file_states.h"

#include "file_helpers.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace korvana::test {
namespace {

// Two temporary folders stand for the program's and the shop's: the remembered states are stored
// in the first, the files they describe lie in the second. GoogleTest builds a new fixture for
// each test, so nothing one test remembers reaches the next.
class shop_file_states_test : public ::testing::Test {
protected:
    temp_folder program;
    temp_folder shop;

    std::string states_file() const { return program.file(std::string(shop_file_states_name)); }
    std::string data(const std::string& name) const { return shop.file("data/" + name); }
    // Reads the stored states again on each call, so a check after a save sees what reached the
    // disk and not an object still in memory.
    shop_file_states load() const { return shop_file_states::load(program.path()); }

    shop_file_states_test() {
        // One call makes data as well as data/img, so the tests can write into either at once.
        std::filesystem::create_directories(native_path(shop.file("data/img")));
    }
};

TEST_F(shop_file_states_test, are_kept_across_loads_and_compared_by_size_and_hash) {
    write_bytes(data("products.js"), "prod");
    shop_file_states states;
    states.remember(data("products.js"), state_of_bytes("prod"));
    // No such file is ever written here; the entry serves the later check of a file that is
    // remembered but missing.
    states.remember(data("categories.js"), state_of_bytes("cat"));
    states.save(program.path());

    const shop_file_states loaded = load();
    // ASSERT ends the test when the entry is missing, so the dereferences below are not reached
    // with an empty result.
    ASSERT_TRUE(loaded.find(data("products.js")));
    EXPECT_EQ(loaded.find(data("products.js"))->size, 4u);
    EXPECT_EQ(loaded.find(data("products.js"))->sha256, sha256_hex("prod"));
    // A doubled separator names the same file.
    EXPECT_EQ(loaded.find(shop.file("data//categories.js")), state_of_bytes("cat"));
    EXPECT_FALSE(changed_since_known(loaded, data("products.js")));
    EXPECT_FALSE(changed_since_known(loaded, data("categories.js"))); // missing: nothing to lose

    // The text grows from 4 to 12 bytes while the loaded states stay as they were, so the size
    // alone already differs.
    write_bytes(data("products.js"), "prod by hand");
    EXPECT_TRUE(changed_since_known(loaded, data("products.js")));
    write_bytes(data("welcome.js"), "w");
    EXPECT_TRUE(changed_since_known(loaded, data("welcome.js"))); // never written or read
}

TEST_F(shop_file_states_test, a_missing_or_damaged_file_leaves_the_files_unknown) {
    // A well-formed line is size, hash and path with one space between them; 4 is the length of
    // "prod". a.js itself is never written, since only its remembered entry is looked up.
    const std::string good = std::to_string(4) + " " + sha256_hex("prod") + " " + data("a.js");
    const std::string digest = sha256_hex("x");
    // a_known tells whether a.js must be found after the load. The binary case passes its length
    // of 7 because the text starts with a zero byte, which would otherwise end it at once. In the
    // last case the good line follows five bad ones and ends in a bare line feed, so neither may
    // cost it its entry.
    const struct {
        const char* what;
        std::string bytes;
        bool a_known;
    } cases[] = {
        {"no first line", good + "\r\n", false},
        {"another first line", "Korvana-Shopdateien 3\r\n" + good + "\r\n", false},
        {"binary", std::string("\0\xFF\x01 9 z", 7), false},
        {"empty", "", false},
        {"good line beside bad ones",
         "Korvana-Shopdateien 1\r\n"
         "x " +
             digest + " " + data("b.js") + "\r\n" +                      // size not a number
             "1 " + digest.substr(1) + " " + data("c.js") + "\r\n" +     // digest too short
             "1 " + std::string(64, 'A') + " " + data("d.js") + "\r\n" + // upper case
             "1 " + digest + "\r\n" +                                    // no path
             "99999999999999999999999 " + digest + " " + data("e.js") + "\r\n" + good + "\n",
         true},
    };
    for (const auto& c : cases) {
        write_bytes(states_file(), c.bytes);
        const shop_file_states states = load();
        EXPECT_EQ(static_cast<bool>(states.find(data("a.js"))), c.a_known) << c.what;
        // Looked up in every case, also where the bytes never name them, so a bad line must not
        // leave an entry behind.
        for (const char* name : {"b.js", "c.js", "d.js", "e.js"})
            EXPECT_FALSE(states.find(data(name))) << c.what << " " << name;
    }
    // After the damaged contents comes the file that does not exist: the load must give empty
    // states and not throw.
    std::filesystem::remove(native_path(states_file()));
    EXPECT_TRUE(load().empty());
}

// A file whose size and time of change are the remembered ones is not read
// again; any other change of the time makes it read and compared by its hash.
TEST_F(shop_file_states_test, a_file_with_its_remembered_stamp_is_not_read_again) {
    const std::string js = data("products.js");
    save_batch batch({program.path(), shop.path()}, "Produkte");
    batch.write(js, "prod");
    batch.publish();
    // Taken from the disk after the publish and before the cases rewrite the file, because this is
    // the time the save left on it. Five seconds more is a clear difference even on file systems
    // that keep times in coarse steps.
    const auto saved_time = std::filesystem::last_write_time(native_path(js));
    const auto later = saved_time + std::chrono::seconds(5);
    const struct {
        const char* what;
        std::string bytes;
        bool keep_time;
        bool changed;
    } cases[] = {
        {"as saved", "prod", true, false},
        {"only touched", "prod", false, false},
        {"other bytes, another time", "PROD", false, true},
        {"longer, the time put back", "prod!", true, true},
        // Same size, the time put back to the nanosecond: taken as unchanged.
        {"other bytes, the time put back", "PROD", true, false},
    };
    // The states stay those of the save throughout. "PROD" at the later time has the same 4 bytes
    // in size, so the hash tells it apart; "prod!" at the saved time has 5 and differs by size.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write_bytes(js, c.bytes);
        // Must follow the write, which itself moves the time of change.
        std::filesystem::last_write_time(native_path(js), c.keep_time ? saved_time : later);
        EXPECT_EQ(changed_since_known(load(), js), c.changed);
    }
    // Written by the form without times: compared by the hash.
    write_bytes(states_file(),
                "Korvana-Shopdateien 1\r\n4 " + sha256_hex("prod") + " " + js + "\r\n");
    EXPECT_TRUE(changed_since_known(load(), js)); // "PROD" from the last case
    write_bytes(js, "prod");
    EXPECT_FALSE(changed_since_known(load(), js));
}

TEST_F(shop_file_states_test, a_save_remembers_the_shop_files_it_wrote_and_forgets_removed_ones) {
    // old.js is both on the disk and remembered, so its removal has an entry to drop.
    write_bytes(data("old.js"), "old");
    shop_file_states before;
    before.remember(data("old.js"), state_of_bytes("old"));
    before.save(program.path());

    save_batch batch({program.path(), shop.path()}, "Produkte");
    batch.write(data("products.js"), "prod");
    batch.write(data("img/5.jpg"), "picture");
    // Lies in the program folder, so the save writes it without remembering it as a shop file.
    batch.write(program.file("products.dat"), "dat");
    batch.remove(data("old.js"));
    batch.publish();

    const shop_file_states after = load();
    EXPECT_EQ(after.find(data("products.js")), state_of_bytes("prod"));
    EXPECT_FALSE(after.find(data("img/5.jpg")));
    EXPECT_FALSE(after.find(program.file("products.dat")));
    EXPECT_FALSE(after.find(data("old.js")));
}

TEST_F(shop_file_states_test, a_failed_save_leaves_them_as_they_were) {
    // The first line alone, without entries, gives exact bytes to compare after the failure.
    write_bytes(states_file(), "Korvana-Shopdateien 1\r\n");
    save_batch batch({program.path(), shop.path()}, "Produkte");
    batch.write(data("products.js"), "prod");
    // The folder "missing" is never made, so the publish is expected to fail on this second file,
    // although the first could be written.
    batch.write(shop.file("missing/products.dat"), "dat");
    EXPECT_ANY_THROW(batch.publish());
    // Compares the raw bytes, so even a rewrite with the same entries would show.
    EXPECT_EQ(read_bytes(states_file()), "Korvana-Shopdateien 1\r\n");
}

} // namespace
} // namespace korvana::test
