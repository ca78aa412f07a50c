/*
 * Checks how category and product records are split from and joined into lines with bars, how they
 * are laid out for display, and how a displayed category is found again by its key. Text runs from
 * a file through loading into records, then into list lines whose number is padded with spaces,
 * and the key is read back from the front of such a line. The tests pin down the uneven cases: too
 * many or too few bars, empty fields, long numbers and blank lines. Bytes such as \xF6 stand for
 * single-byte characters, so a letter takes one place in the padding.
 */
#include "catalogue/records.h"
#include "message_helpers.h"
#include "store/error.h"

#include "file_helpers.h"
#include "line_helpers.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvana::test {
namespace {

using lines = std::vector<std::string>;

// `n` must not be negative: the cast would turn it into a huge length and the string constructor
// would throw.
std::string spaces(int n) {
    return std::string(static_cast<std::size_t>(n), ' ');
}

TEST(records, split_category_record_at_the_last_bar) {
    // Extra bars stay in the number: "1|A|B" gives "1|A" and "B". Without a bar the whole line is
    // the name, so "Schuhe" and "|Schuhe" split alike.
    const struct {
        const char* line;
        category_record expected;
    } cases[] = {
        {"12|Schuhe", {"12", "Schuhe"}},
        {"1|A|B", {"1|A", "B"}},
        {"Schuhe", {"", "Schuhe"}},
        {"12|", {"12", ""}},
        {"|Schuhe", {"", "Schuhe"}},
        {"|", {"", ""}},
        {"", {"", ""}},
        {"   ", {"", "   "}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(split_category_record(c.line), c.expected) << c.line;
}

TEST(records, split_product_record_at_the_first_bars) {
    // The first six bars separate and the seventh field takes the rest, further bars included.
    // Missing fields come out empty. A line without a bar becomes the number here, whereas for a
    // category it becomes the name.
    const struct {
        const char* what;
        const char* line;
        product_record expected;
    } cases[] = {
        {"seven fields",
         "7|Tisch|Eiche, ge\xF6lt|12|80x80|199,00|19%",
         {"7", "Tisch", "Eiche, ge\xF6lt", "12", "80x80", "199,00", "19%"}},
        {"bar in the last field stays", "1|a|b|c|d|e|f|g", {"1", "a", "b", "c", "d", "e", "f|g"}},
        {"bar in the name shifts the rest",
         "1|a|x|b|c|d|e|f",
         {"1", "a", "x", "b", "c", "d", "e|f"}},
        {"two fields: the name is the whole rest", "1|Tisch", {"1", "Tisch", "", "", "", "", ""}},
        {"no bar: the number is the whole line", "Tisch", {"Tisch", "", "", "", "", "", ""}},
        {"six fields, the price is the whole rest",
         "a|b|c|d|e|f",
         {"a", "b", "c", "d", "e", "f", ""}},
        {"six fields and a final bar", "a|b|c|d|e|f|", {"a", "b", "c", "d", "e", "f", ""}},
        {"empty fields", "||||||", {"", "", "", "", "", "", ""}},
        {"final bar after the name", "1|Tisch|", {"1", "Tisch", "", "", "", "", ""}},
        {"single bar", "|", {"", "", "", "", "", "", ""}},
        {"empty line", "", {"", "", "", "", "", "", ""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(split_product_record(c.line), c.expected) << c.what;
}

TEST(records, joined_records_split_back_into_their_fields) {
    // The round trip holds because no field contains a bar; one in the name would shift the fields
    // after it.
    const product_record product{"7", "Tisch", "Eiche", "12", "80x80", "199,00", "19%"};
    EXPECT_EQ(join_product_record(product), "7|Tisch|Eiche|12|80x80|199,00|19%");
    EXPECT_EQ(split_product_record(join_product_record(product)), product);
    const category_record category{"12", "Sch\xFChe"};
    EXPECT_EQ(join_category_record(category), "12|Sch\xFChe");
    EXPECT_EQ(split_category_record(join_category_record(category)), category);
}

TEST(records, list_lines_of_both_forms) {
    // Both forms fill the number up to nine places but differ in the smallest gap: three spaces at
    // start-up, one in the dialog. For seven digits 9 - 7 = 2, so the dialog uses 2 and start-up
    // 3. Up to six digits the two agree.
    const struct {
        const char* number;
        int startup_spaces, dialog_spaces;
    } cases[] = {
        {"", 9, 9},        {"1", 8, 8},        {"12", 7, 7},        {"123456", 3, 3},
        {"1234567", 3, 2}, {"12345678", 3, 1}, {"123456789", 3, 1}, {"1234567890", 3, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(startup_list_line(c.number, "Schuhe"),
                  c.number + spaces(c.startup_spaces) + "Schuhe")
            << c.number;
        EXPECT_EQ(dialog_list_line(c.number, "Schuhe"),
                  c.number + spaces(c.dialog_spaces) + "Schuhe")
            << c.number;
    }
}

TEST(records, category_key_is_the_text_before_the_first_space) {
    // The literal is split after "\xDF" because the following "e" is a hex digit and would be read
    // as part of the escape. A number with a blank is cut short: "A 1" yields the key "A".
    const struct {
        std::string line, key;
    } cases[] = {
        {startup_list_line("12", "Schuhe"), "12"},
        {dialog_list_line("123456789", "Gro\xDF"
                                       "e Schuhe"),
         "123456789"},
        {startup_list_line("", "Schuhe"), ""},
        {"A 1     Name", "A"},
        {"Schuhe", "Schuhe"},
        {"Tisch ", "Tisch"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(category_key_of(c.line), c.key) << c.line;
}

TEST(records, find_category_line_matches_exactly_and_takes_the_last) {
    // "A1" occurs at 0 and 2, in different forms, and the later one wins. "A" must not match "A1"
    // or "A10" by its beginning.
    const lines list = {startup_list_line("A1", "Erste"), startup_list_line("B2", "Zweite"),
                        dialog_list_line("A1", "Dritte"), startup_list_line("A10", "Vierte")};
    EXPECT_EQ(find_category_line("A1", list), 2);
    EXPECT_EQ(find_category_line("B2", list), 1);
    EXPECT_EQ(find_category_line("a1", list), -1);
    EXPECT_EQ(find_category_line("A", list), -1);
    EXPECT_EQ(find_category_line("", list), -1);
    // An empty key is found when a line starts with a space, that is, when its number is empty;
    // the list above has no such line.
    EXPECT_EQ(find_category_line("", {startup_list_line("", "Leer")}), 0);
    EXPECT_EQ(find_category_line("A1", {}), -1);
}

TEST(records, loaded_working_copies_drop_only_empty_lines) {
    test::temp_folder dir;
    // A line of three blanks is not empty and must survive loading. It has no bar, so it is shown
    // as nine spaces of padding followed by its three blanks as the name.
    test::write_bytes(dir.file("categories.dat"),
                      "12|Schuhe\r\n\r\n   \r\nOhne Strich\r\n1|A|B\r\n\r\n");
    // The last line ends in "\n" without "\r" and must load like the others.
    test::write_bytes(dir.file("products.dat"),
                      "\r\n7|Tisch|Eiche|12|80x80|199,00|19%\r\n1|Tisch\r\nM\xF6"
                      "bel\n");

    const line_list categories = load_record_lines(dir.file("categories.dat"));
    EXPECT_EQ(lines_of(categories), (lines{"12|Schuhe", "   ", "Ohne Strich", "1|A|B"}));
    EXPECT_EQ(category_list_lines(categories),
              (lines{"12" + spaces(7) + "Schuhe", spaces(9) + "   ", spaces(9) + "Ohne Strich",
                     "1|A" + spaces(6) + "B"}));

    const line_list products = load_record_lines(dir.file("products.dat"));
    EXPECT_EQ(lines_of(products), (lines{"7|Tisch|Eiche|12|80x80|199,00|19%", "1|Tisch",
                                         "M\xF6"
                                         "bel"}));
    // "M\xF6bel" has no bar, so it counts as a number of five characters with an empty name, which
    // leaves 9 - 5 = 4 trailing spaces.
    EXPECT_EQ(product_list_lines(products),
              (lines{"7" + spaces(8) + "Tisch", "1" + spaces(8) + "Tisch",
                     "M\xF6"
                     "bel" +
                         spaces(4)}));
}

TEST(records, missing_working_copy_gives_the_file_open_error) {
    test::temp_folder dir;
    // Nothing was written to the new folder, so opening must fail; an empty list instead would
    // hide the missing file. The message carries the path that was passed in.
    try {
        load_record_lines(dir.file("products.dat"));
        FAIL();
    } catch (const error& e) {
        EXPECT_EQ(e.kind(), error_kind::file_open);
        EXPECT_EQ(first_line(e.what()), "Cannot open file " + dir.file("products.dat"));
    }
}

} // namespace
} // namespace korvana::test
