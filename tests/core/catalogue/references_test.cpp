// How products refer to categories: users of a key, moving them to a new key,
// faulty products and the questions about them.

#include "catalogue/references.h"
#include "line_helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvana::test {
namespace {

using lines = std::vector<std::string>;

// Category list lines: start-up form, dialog form, a number with a blank.
const lines category_list = {"1        Kerzen", "2        Seifen", "A 1      Honig",
                             "123456789 Wachs"};

TEST(references, users_of_a_category_match_its_key_exactly) {
    const line_list products({"1|a|d|1|s|p|m", "2|b|d|1|s|p|m", "3|c|d|A|s|p|m", "4|d|d|a|s|p|m",
                              "5|e|d|1", "6|f|d", "7|g|d|1 |s|p|m"});
    EXPECT_EQ(count_category_users(products, "1"), 3); // with the fields after `cat` missing
    EXPECT_EQ(count_category_users(products, "A"), 1);
    EXPECT_EQ(count_category_users(products, ""), 1); // "6|f|d" has no category
    EXPECT_EQ(count_category_users(products, "9"), 0);
}

TEST(references, a_deleted_category_leaves_its_users_in_none_unless_another_has_its_key) {
    const line_list products({"1|a|d|1|s|p|m", "2|b|d|A|s|p|m", "3|c|d|A|s|p|m"});
    EXPECT_EQ(products_only_in(category_list, 0, products), 1);
    EXPECT_EQ(products_only_in(category_list, 2, products), 2); // key "A"
    EXPECT_EQ(products_only_in(category_list, 1, products), 0);
    const lines twice = {"1        Kerzen", "1   Lichter"};
    EXPECT_EQ(products_only_in(twice, 0, products), 0);
}

TEST(references, moving_users_changes_only_their_category_field) {
    line_list products({
        "1|a|d|4|s|p|m",   // well formed
        "2|b|d|4|s|p|m|x", // a "|" in the last field
        "3|c|d|4",         // the fields after `cat` missing
        "4|d|d|44|s|p|m",  // keys are compared whole
        "5|e|d|14|s|p|m",  // not by a part
        "6|f|d|4|",        // an empty size field only
        "7|g|d||s|p|m",    // empty key
    });
    EXPECT_EQ(move_category_users(products, "4", "10"), 4);
    EXPECT_EQ(lines_of(products),
              (lines{"1|a|d|10|s|p|m", "2|b|d|10|s|p|m|x", "3|c|d|10", "4|d|d|44|s|p|m",
                     "5|e|d|14|s|p|m", "6|f|d|10|", "7|g|d||s|p|m"}));

    // Lines too short for a category have the empty key; they get the new one
    // behind empty fields, as a split reads them.
    line_list short_lines({"1|a", "Tisch", "2|b|d|", "3|c|d|x"});
    EXPECT_EQ(move_category_users(short_lines, "", "9"), 3);
    EXPECT_EQ(lines_of(short_lines), (lines{"1|a||9", "Tisch|||9", "2|b|d|9", "3|c|d|x"}));
    for (const std::string_view line : short_lines.lines())
        EXPECT_NE(split_product_record(line).cat, "");
}

TEST(references, faulty_products_have_a_missing_category_or_a_shared_number) {
    const line_list products({
        "1|Kerze|d|1|s|p|m",        // fine
        "2|Seife|d|7|s|p|m",        // no category 7
        "Ab|Honig|d|A|s|p|m",       // key "A" of "A 1"
        " ab|Wachs|d|2|s|p|m",      // the same number apart from case and blanks
        "3|Docht|d|a|s|p|m",        // keys are exact: no "a"
        "4|Form|d|123456789|s|p|m", // a dialog-form key
        "ab|Topf|d||s|p|m",         // no category, and a third "ab"
    });
    EXPECT_EQ(find_faulty_products(products, category_list),
              (std::vector<faulty_product>{{1, true, false},
                                           {2, false, true},
                                           {3, false, true},
                                           {4, true, false},
                                           {6, true, true}}));
    EXPECT_TRUE(find_faulty_products(line_list(), category_list).empty());
}

// Enough products that the numbers meet in the table again and again: each
// of the first 500 numbers comes twice, far apart, the second time in other
// case; an empty number is a number too.
TEST(references, shared_numbers_are_found_in_a_long_list) {
    std::vector<std::string> lines;
    for (int i = 0; i < 3000; ++i)
        lines.push_back((i < 2500 ? "p" : "P") + std::to_string(i % 2500) + "|n|d|1|s|p|m");
    lines.push_back("|ohne|d|1|s|p|m");
    lines.push_back("|auch ohne|d|1|s|p|m");
    const auto faults = find_faulty_products(line_list(lines), category_list);
    ASSERT_EQ(faults.size(), 1002u);
    for (const faulty_product& fault : faults) {
        const int i = fault.index;
        EXPECT_TRUE(i < 500 || i >= 2500) << i;
        EXPECT_EQ(fault, (faulty_product{i, false, true})) << i;
    }
}

TEST(references, fault_texts_say_why) {
    const product_record product{"101", "Kerze", "d", "7", "s", "p", "m"};
    EXPECT_EQ(fault_text(product, {0, true, false}, "\n"), "Die Kategorie 7 gibt es nicht.");
    EXPECT_EQ(fault_text(product, {0, false, true}, "\n"),
              "Die Produktnummer 101 hat auch ein anderes Produkt.");
    EXPECT_EQ(fault_text(product, {0, true, true}, " / "),
              "Die Kategorie 7 gibt es nicht. / Die Produktnummer 101 hat auch ein anderes "
              "Produkt.");
    EXPECT_EQ(fault_text({"1", "x", "", "", "", "", ""}, {0, true, false}, "\n"),
              "Das Produkt hat keine Kategorie.");
    EXPECT_EQ(fault_text({"\xC4", "x", "", "\xDC", "", "", ""}, {0, true, true}, "|"),
              "Die Kategorie \xC3\x9C gibt es nicht.|Die Produktnummer \xC3\x84 hat auch ein "
              "anderes Produkt.");
}

TEST(references, the_save_question_lists_up_to_ten_faulty_products) {
    line_list products;
    std::vector<faulty_product> faults;
    for (int i = 0; i < 13; ++i) {
        products.add(std::to_string(i) + "|P" + std::to_string(i) + "|d|7|s|p|m");
        faults.push_back({i, true, i == 0});
    }
    const std::vector<faulty_product> two(faults.begin(), faults.begin() + 2);
    EXPECT_EQ(faulty_products_question(products, two),
              "Diese Produkte haben einen Fehler:\r\r"
              "- 0 P0: Die Kategorie 7 gibt es nicht. Die Produktnummer 0 hat auch ein anderes "
              "Produkt.\r"
              "- 1 P1: Die Kategorie 7 gibt es nicht.\r\r"
              "Trotzdem speichern?");
    const std::string all = faulty_products_question(products, faults);
    EXPECT_NE(all.find("- 9 P9: "), std::string::npos);
    EXPECT_EQ(all.find("- 10 P10"), std::string::npos);
    EXPECT_NE(all.find("- 9 P9: Die Kategorie 7 gibt es nicht.\rund 3 weitere\r\rTrotzdem "
                       "speichern?"),
              std::string::npos);
}

TEST(references, the_category_questions_count_the_products) {
    const category_record category{"4", "R\xE4ucherwerk"};
    EXPECT_EQ(category_delete_question(category, 3),
              "Zur Kategorie 4 (Räucherwerk) gehören 3 Produkte. Sie erscheinen danach im Shop in "
              "keiner Kategorie. Trotzdem löschen?");
    EXPECT_EQ(category_delete_question(category, 1),
              "Zur Kategorie 4 (Räucherwerk) gehört 1 Produkt. Es erscheint danach im Shop in "
              "keiner Kategorie. Trotzdem löschen?");
    EXPECT_EQ(category_renumber_question("4", "10", 3),
              "Zur Kategorie 4 gehören 3 Produkte. Sollen sie mit zur neuen Nummer 10 wechseln?");
    EXPECT_EQ(category_renumber_question("4", "10", 1),
              "Zur Kategorie 4 gehört 1 Produkt. Soll es mit zur neuen Nummer 10 wechseln?");
}

} // namespace
} // namespace korvana::test
