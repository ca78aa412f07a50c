// What a restore would undo beyond its own save: later saves of its files and
// products left without their category, in either direction.

#include "catalogue/restore_effects.h"
#include "shop/script_files.h"
#include "shop/text_pages.h"
#include "store/backup_restore.h"

#include "file_helpers.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace korvana::test {
namespace {

const std::vector<std::string> four_in_6{"1|A|a|6|s|1,00|19", "2|B|b|6|s|1,00|19",
                                         "3|C|c|6|s|1,00|19", "4|D|d|6|s|1,00|19"};

class restore_effects_test : public ::testing::Test {
protected:
    temp_folder program;
    temp_folder shop;
    backup_places places{program.path(), shop.path()};

    restore_effects_test() { std::filesystem::create_directories(native_path(shop.file("data"))); }
    std::string data_dir() const { return shop.file("data") + native_separator; }

    void save(const array_script& script, std::vector<std::string> records) {
        save_record_list(script, data_dir(), program.path(), line_list(std::move(records)));
    }
    // The sets, oldest first.
    std::vector<std::string> sets() const { return backup_set_names(program.path()); }
    std::vector<std::string> effects(std::size_t set) const {
        return restore_effects(places, sets().at(set));
    }
};

// Category 6 renumbered to 7 with its products, both saved, a product added
// and saved; then the products from before the renumbering come back.
TEST_F(restore_effects_test, names_later_saves_and_products_whose_category_is_gone) {
    save(category_script, {"6|Kerzen"});
    save(product_script, four_in_6);
    save(product_script, four_in_6); // set 0: the products in 6
    save(category_script, {"7|Kerzen"});
    std::vector<std::string> moved{"1|A|a|7|s|1,00|19", "2|B|b|7|s|1,00|19", "3|C|c|7|s|1,00|19",
                                   "4|D|d|7|s|1,00|19"};
    save(product_script, moved); // set 2
    moved.push_back("5|E|e|7|s|1,00|19");
    save(product_script, moved); // set 3
    ASSERT_EQ(sets().size(), 4u);

    EXPECT_EQ(effects(0), (std::vector<std::string>{
                              "Danach wurden die Produkte noch 2-mal gespeichert; diese "
                              "Änderungen gehen verloren.",
                              "4 Produkte verweisen danach auf die Kategorie 6, die es nicht "
                              "mehr gibt."}));
    // The other direction: the categories from before the renumbering.
    EXPECT_EQ(effects(1), std::vector<std::string>{"5 Produkte verweisen danach auf die "
                                                   "Kategorie 7, die es nicht mehr gibt."});
    EXPECT_EQ(effects(2), (std::vector<std::string>{
                              "Danach wurden die Produkte noch einmal gespeichert; diese "
                              "Änderungen gehen verloren.",
                              "4 Produkte verweisen danach auf die Kategorie 6, die es nicht "
                              "mehr gibt."}));
    EXPECT_TRUE(effects(3).empty()); // the newest set undoes only its own save
}

TEST_F(restore_effects_test, a_category_already_missing_counts_only_what_the_restore_adds) {
    save(category_script, {"1|Seifen"});
    save(product_script, {"1|A|a|9|s|1,00|19", "2|B|b|9|s|1,00|19"});
    save(product_script, {"1|A|a|9|s|1,00|19", "2|B|b|9|s|1,00|19"}); // set 0
    save(product_script, {"1|A|a|9|s|1,00|19"});
    const std::vector<std::string> restored = effects(0);
    ASSERT_EQ(restored.size(), 2u);
    EXPECT_EQ(restored[1],
              "2 Produkte verweisen danach auf die Kategorie 9, die es nicht mehr gibt.");
    save(product_script, {"1|A|a|9|s|1,00|19", "2|B|b|9|s|1,00|19"});
    EXPECT_EQ(effects(0).size(), 1u); // the later saves only: 9 was missing as often before
}

TEST_F(restore_effects_test, a_text_names_itself_and_checks_no_references) {
    const text_page& impressum = text_page_of(shop_text::impressum);
    write_text_page(impressum, data_dir(), program.path(), {"alt"});
    write_text_page(impressum, data_dir(), program.path(), {"neu"});
    write_text_page(impressum, data_dir(), program.path(), {"neuer"});
    EXPECT_EQ(effects(0), std::vector<std::string>{"Danach wurde das Impressum noch einmal "
                                                   "gespeichert; diese Änderungen gehen "
                                                   "verloren."});
    EXPECT_TRUE(restore_effects(places, "2000-01-01_00-00-00").empty()); // no such set
}

} // namespace
} // namespace korvana::test
