// The checks of a typed record: the field separator and numbers that another
// entry already has.

#include "catalogue/record_checks.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace korvana::test {
namespace {

// With two fields holding a bar, the refusal names the earlier one: »Name« with "A|B", not »Maß«.
// A list without bars gives nullopt.
TEST(record_checks, the_first_field_holding_the_separator_is_named) {
    const labelled_text clean[] = {{"Produktnummer", "101"}, {"Name", "Kerze"}};
    EXPECT_EQ(separator_refusal(clean), std::nullopt);
    const labelled_text two_bars[] = {{"Produktnummer", "101"}, {"Name", "A|B"}, {"Maß", "|"}};
    EXPECT_EQ(separator_refusal(two_bars), "Das Zeichen | darf im Feld »Name« nicht vorkommen.");
}

// `own` is the zero-based position of the edited record in the list, so that record is not counted
// as a rival for its own number.
struct number_case {
    const char* why;
    std::string number;
    int own; // -1: a new record
    bool refused;
};

TEST(record_checks, a_category_number_is_refused_when_another_category_has_it) {
    // Two records share 7, at positions 2 and 3. Editing position 2 without changing its number
    // must still pass, or a record from such a list could no longer be saved.
    const line_list categories({"3|Kerzen", "a|Seifen", "7|Honig", "7|Wachs"});
    const number_case cases[] = {
        {"taken", "3", -1, true},
        {"taken apart from blanks", " 3\t", -1, true},
        {"letter case counts", "A", -1, false},
        {"free", "4", -1, false},
        {"an edit keeping its number", "3", 0, false},
        {"an edit keeping it apart from blanks", "3 ", 0, false},
        {"an edit taking another's", "a", 0, true},
        {"a duplicate from an older file kept", "7", 2, false},
    };
    for (const number_case& c : cases) {
        SCOPED_TRACE(c.why);
        const std::optional<std::string> refusal =
            category_number_refusal(categories, c.number, c.own);
        EXPECT_EQ(refusal.has_value(), c.refused);
        if (refusal) {
            // The text repeats the number as typed, so " 3\t" matches 3 in the comparison but
            // keeps its blanks in the message.
            EXPECT_EQ(*refusal, "Die Kategorienummer " + c.number + " ist schon vergeben.");
        }
    }
}

TEST(record_checks, a_product_number_is_refused_without_regard_to_blanks_and_case) {
    // Product numbers are compared without regard to case, unlike category numbers: "ABC" is free
    // for categories holding "a" but taken here by "abc". "\xC4" and "\xE4" are single-byte Ä and
    // ä, which must fold as well.
    const line_list products({"101|Kerze|d|1|s|p|m", "abc|Seife|d|1|s|p|m", "\xC4pfel|Honig",
                              "9|A|d|1|s|p|m", "9|B|d|1|s|p|m"});
    const number_case cases[] = {
        {"taken", "101", -1, true},
        {"taken apart from blanks", " 101", -1, true},
        {"taken apart from case", "ABC", -1, true},
        {"accented capitals fold too", "\xE4PFEL", -1, true},
        {"free", "102", -1, false},
        {"an edit keeping its number", "101", 0, false},
        {"an edit changing only its case", "ABC", 1, false},
        {"an edit taking another's", "abc", 0, true},
        {"a duplicate from an older file kept", "9", 4, false},
    };
    for (const number_case& c : cases) {
        SCOPED_TRACE(c.why);
        const std::optional<std::string> refusal =
            product_number_refusal(products, c.number, c.own);
        EXPECT_EQ(refusal.has_value(), c.refused);
    }
    // The number as typed, in UTF-8.
    EXPECT_EQ(product_number_refusal(products, "\xE4pfel ", -1),
              "Die Produktnummer \xC3\xA4pfel  ist schon vergeben.");
}

} // namespace
} // namespace korvana::test
