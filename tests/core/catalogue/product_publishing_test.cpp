// The Products save with its pictures and the bookkeeping before it: which
// pictures are written, which stored ones go, what a failure leaves, and the
// picture states an undo puts back.

#include "catalogue/product_publishing.h"
#include "pictures/picture_file.h"
#include "pictures/picture_states.h"
#include "store/backup_sets.h"
#include "store/error.h"
#include "store/files.h"

#include "file_helpers.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace korvana::test {
namespace {

namespace fs = std::filesystem;
using file_map = std::map<std::string, std::string>;

// A shop with the stored pictures 5 and 6 and its program folder.
class product_publishing_test : public ::testing::Test {
protected:
    temp_folder program;
    temp_folder shop;
    const std::string data_dir = shop.file("data") + native_separator;

    product_publishing_test() {
        fs::create_directories(native_path(data_dir + "img"));
        write_bytes(picture_file_path(data_dir, "5"), "alt 5");
        write_bytes(picture_file_path(data_dir, "6"), "alt 6");
        write_bytes(data_dir + "products.js", "alt js");
        write_bytes(program.file("products.dat"), "alt dat");
    }
    static line_list records(const std::vector<std::string>& numbers) {
        std::vector<std::string> lines;
        for (const std::string& n : numbers)
            lines.push_back(n + "|Kerze " + n + "|Rot|1|10 cm|4,50|19");
        return line_list(std::move(lines));
    }
    file_map pictures() const { return files_below(data_dir + "img"); }
    // The pictures the newest backup set keeps.
    file_map kept_pictures() const {
        const auto sets = finished_backup_set_names(program.path());
        if (sets.empty())
            return {};
        const std::string img = backup_root(program.path()) + sets.back() + native_separator +
                                "data" + native_separator + "img";
        return fs::exists(native_path(img)) ? files_below(img) : file_map{};
    }
    static waiting_picture picked(const std::string& number, const std::string& bytes) {
        return {number, bytes, "/home/anna/Bilder/" + number + ".jpg"};
    }
};

TEST_F(product_publishing_test, a_save_writes_the_pictures_of_products_and_removes_withdrawn_ones) {
    const struct {
        const char* what;
        std::vector<std::string> numbers; // the products at the save
        std::function<void(picture_changes&, const line_list&)> change;
        file_map pictures; // data/img after the save
        file_map kept;     // the pictures its set keeps
    } cases[] = {
        {"a picked picture replaces the stored one",
         {"5", "6"},
         [](picture_changes& c, const line_list&) { c.put(picked("5", "neu 5")); },
         {{"5.jpg", "neu 5"}, {"6.jpg", "alt 6"}},
         {{"5.jpg", "alt 5"}}},
        {"a picture whose product was deleted after the pick is not written",
         {"6"},
         [](picture_changes& c, const line_list&) { c.put(picked("7", "neu 7")); },
         {{"5.jpg", "alt 5"}, {"6.jpg", "alt 6"}},
         {}},
        {"a deleted product's picture goes into the set",
         {"6"},
         [](picture_changes& c, const line_list& r) { release_picture(c, r, "5"); },
         {{"6.jpg", "alt 6"}},
         {{"5.jpg", "alt 5"}}},
        {"a number another product still has keeps its picture",
         {"5", "6"},
         [](picture_changes& c, const line_list& r) { release_picture(c, r, "5"); },
         {{"5.jpg", "alt 5"}, {"6.jpg", "alt 6"}},
         {}},
        // What the product dialog does when 5 becomes 8: the picture shown
        // is kept for the new number, the old number's picture released.
        {"a renumbered product carries its picture along",
         {"8", "6"},
         [this](picture_changes& c, const line_list& r) {
             keep_for_publishing(c, data_dir, picked("8", "alt 5"));
             release_picture(c, r, "5");
         },
         {{"6.jpg", "alt 6"}, {"8.jpg", "alt 5"}},
         {{"5.jpg", "alt 5"}}},
        {"a withdrawn number that names no picture file removes nothing",
         {"6"},
         [](picture_changes& c, const line_list&) { c.withdraw("../products"); },
         {{"5.jpg", "alt 5"}, {"6.jpg", "alt 6"}},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(native_path(program.file("Sicherungen")));
        fs::remove_all(native_path(data_dir + "img"));
        fs::create_directories(native_path(data_dir + "img"));
        write_bytes(picture_file_path(data_dir, "5"), "alt 5");
        write_bytes(picture_file_path(data_dir, "6"), "alt 6");
        const line_list products = records(c.numbers);
        picture_changes changes;
        c.change(changes, products);
        publish_products(products, changes, data_dir, program.path());
        EXPECT_EQ(pictures(), c.pictures);
        EXPECT_EQ(kept_pictures(), c.kept);
        EXPECT_EQ(read_bytes(program.file("products.dat")), join_lines(products));
        EXPECT_EQ(read_bytes(data_dir + "products.js").rfind("prod=new Array(\r\n'", 0), 0u);
    }
}

// A picture that cannot be written stops the whole save: no list, no
// picture is replaced, and the changes still wait for the next try.
TEST_F(product_publishing_test, a_picture_that_cannot_be_written_changes_nothing) {
    const struct {
        const char* what;
        std::function<void()> spoil;
        std::string number;
    } cases[] = {
        {"a folder where the picture goes",
         [this] {
             fs::create_directories(native_path(picture_file_path(data_dir, "7")));
             write_bytes(picture_file_path(data_dir, "7") + "/x", "x");
         },
         "7"},
        {"no picture folder", [this] { fs::remove_all(native_path(data_dir + "img")); }, "5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.spoil();
        const file_map shop_before = files_below(shop.path());
        picture_changes changes;
        changes.put(picked("6", "neu 6"));
        changes.put(picked(c.number, "neu"));
        changes.withdraw("9");
        EXPECT_THROW(publish_products(records({"5", "6", "7"}), changes, data_dir, program.path()),
                     error);
        EXPECT_EQ(files_below(shop.path()), shop_before);
        EXPECT_EQ(read_bytes(program.file("products.dat")), "alt dat");
        EXPECT_TRUE(finished_backup_set_names(program.path()).empty());
        ASSERT_NE(changes.waiting("6"), nullptr);
        EXPECT_EQ(changes.waiting("6")->bytes, "neu 6");
        EXPECT_TRUE(changes.withdrawn("9"));
    }
}

TEST(picture_changes, keep_one_state_per_number_whatever_its_letter_case) {
    picture_changes changes;
    changes.put({"a1", "eins", ""});
    changes.put({"A1", "zwei", ""}); // replaces the first
    changes.withdraw("B2");
    EXPECT_EQ(changes.pictures().size(), 1u);
    EXPECT_EQ(changes.waiting("a1")->bytes, "zwei");
    EXPECT_TRUE(changes.withdrawn("b2"));
    changes.put({"b2", "drei", ""}); // a picked picture ends the withdrawal
    EXPECT_FALSE(changes.withdrawn("B2"));
    changes.withdraw("A1"); // a withdrawal drops the waiting picture
    EXPECT_EQ(changes.waiting("a1"), nullptr);
    EXPECT_TRUE(changes.withdrawn("a1"));
    changes.forget("a1");
    EXPECT_FALSE(changes.withdrawn("A1"));
    EXPECT_EQ(changes.pictures().size(), 1u);
}

// A picture with the stored bytes waits for nothing; any other does.
TEST_F(product_publishing_test, keep_for_publishing_skips_a_picture_already_stored) {
    picture_changes changes;
    changes.withdraw("5");
    keep_for_publishing(changes, data_dir, picked("5", "alt 5"));
    EXPECT_EQ(changes.waiting("5"), nullptr);
    EXPECT_FALSE(changes.withdrawn("5"));
    keep_for_publishing(changes, data_dir, picked("5", "neu 5"));
    ASSERT_NE(changes.waiting("5"), nullptr);
    keep_for_publishing(changes, data_dir, picked("7", "neu 7")); // nothing stored yet
    EXPECT_NE(changes.waiting("7"), nullptr);
}

// What the undo history keeps of an operation's pictures puts back exactly
// the numbers it changed: undoing a delete brings the withdrawn picture
// back (the save then keeps it), undoing a pick drops the picked picture.
TEST_F(product_publishing_test, undo_puts_back_the_picture_states_of_the_changed_numbers) {
    picture_changes changes;
    changes.put(picked("6", "neu 6")); // an earlier step, untouched by the undo
    const struct {
        const char* what;
        std::function<void(picture_changes&)> operation;
        file_map pictures; // after the undo and a save
    } cases[] = {
        {"a delete",
         [](picture_changes& c) { release_picture(c, records({"6"}), "5"); },
         {{"5.jpg", "alt 5"}, {"6.jpg", "neu 6"}}},
        {"a picked picture",
         [](picture_changes& c) { c.put(picked("5", "neu 5")); },
         {{"5.jpg", "alt 5"}, {"6.jpg", "neu 6"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const picture_changes before = changes;
        picture_changes after = changes;
        c.operation(after);
        const std::vector<std::string> numbers = changed_numbers(before, after);
        EXPECT_EQ(numbers, std::vector<std::string>{"5"});
        const std::vector<picture_state> undo = states_of(before, numbers);
        restore_states(after, undo);
        EXPECT_FALSE(after.withdrawn("5"));
        EXPECT_EQ(after.waiting("5"), nullptr);
        ASSERT_NE(after.waiting("6"), nullptr);
        publish_products(records({"5", "6"}), after, data_dir, program.path());
        EXPECT_EQ(pictures(), c.pictures);
        write_bytes(picture_file_path(data_dir, "6"), "alt 6");
    }
}

} // namespace
} // namespace korvana::test
