// The fault counts of the warning marks, kept up to date change by change,
// against the faults found over the whole lists.

#include "catalogue/fault_counts.h"
#include "catalogue/records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvana::test {
namespace {

// Every product's faults as the counts give them equal the faults found over
// the lists, and any() says whether there are some.
void expect_counts_agree(const product_fault_counts& counts, const line_list& products,
                         const list_lines& categories) {
    std::vector<faulty_product> counted;
    for (int i = 0; i < products.count(); ++i) {
        // fault_of sees just the line and cannot know its place, so the index is set here; without
        // it the comparison with the search would fail.
        faulty_product fault = counts.fault_of(products.get(i));
        fault.index = i;
        if (fault.missing_category || fault.duplicate_number)
            counted.push_back(fault);
    }
    // The vectors are compared whole, so products, order, indexes and both kinds of fault have to
    // match.
    const std::vector<faulty_product> found = find_faulty_products(products, categories);
    EXPECT_EQ(counted, found);
    EXPECT_EQ(counts.any(), !found.empty());
    EXPECT_EQ(counts.products(), products.count());
}

TEST(fault_counts, follow_single_changes_of_both_lists_as_a_full_search_finds_them) {
    // At the start B lacks its category 7, and C and D share a number, since "x" and " X" are
    // equal apart from blanks and case.
    line_list products(std::vector<std::string>{"1|A|d|1|s|p|m", "2|B|d|7|s|p|m", "x|C|d|2|s|p|m",
                                                " X|D|d|1|s|p|m", "5|E"});
    list_lines categories({"1        Eins", "2        Zwei"});
    product_fault_counts counts;
    counts.reset(products, categories);
    expect_counts_agree(counts, products, categories);

    struct change {
        const char* what;
        bool product; // else a category line
        int index;    // replaced; -1 appends, -2 removes the last
        std::string text;
    };
    // The changes build on each other. The first gives B its category, the second takes away that
    // of C, the third ends the shared number of C and D, the fourth doubles the number of A and
    // the fifth undoes that. Removing the last category, 7, leaves B without one again.
    const change changes[] = {
        {"category 7 comes", false, -1, "7        Sieben"},
        {"the category of C goes", false, 1, "3        Drei"},
        {"D gets a number of its own", true, 3, "4|D|d|1|s|p|m"},
        {"a second 1, case apart", true, -1, "1|F|d|3|s|p|m"},
        {"the new 1 goes", true, -2, ""},
        {"the last category goes", false, -2, ""},
        {"a product without a category field", true, -1, "9"},
    };
    for (const change& c : changes) {
        SCOPED_TRACE(c.what);
        if (c.product) {
            if (c.index >= 0) {
                // The counts must be given the old line before put replaces it; afterwards get
                // would return the new text, and the old number and category would stay counted.
                counts.remove_product(products.get(c.index));
                products.put(c.index, c.text);
                counts.add_product(c.text);
            } else if (c.index == -1) {
                products.add(c.text);
                counts.add_product(c.text);
            } else {
                // Here too the counts come first, as the line can no longer be read once it is
                // erased.
                counts.remove_product(products.get(products.count() - 1));
                products.erase(products.count() - 1);
            }
        } else {
            if (c.index >= 0) {
                // Categories are counted by key, not by the whole line as products are. The old
                // key has to be read before put.
                counts.remove_category(categories.key(c.index));
                categories.put(c.index, c.text);
                counts.add_category(categories.key(c.index));
            } else if (c.index == -1) {
                categories.add(c.text);
                counts.add_category(categories.key(categories.count() - 1));
            } else {
                counts.remove_category(categories.key(categories.count() - 1));
                categories.erase(categories.count() - 1);
            }
        }
        expect_counts_agree(counts, products, categories);
    }
    // C still has "x", which answers for "X"; D gave up its " X" on the way.
    EXPECT_TRUE(counts.may_have_number("X"));
    EXPECT_FALSE(counts.may_have_number("1x"));
}

TEST(fault_counts, keep_counting_through_the_table_growing) {
    std::vector<std::string> lines;
    // The numbers 0 to 999 come twice, at i and at i + 4000, and each third product has the
    // category 2, which is not in the list.
    for (int i = 0; i < 5000; ++i)
        lines.push_back(std::to_string(i % 4000) + "|P|d|" + std::to_string(i % 3) + "|s|p|m");
    const line_list products(lines);
    const list_lines categories({"0   Null", "1   Eins"});
    product_fault_counts counts;
    // There is no reset, so no range is known beforehand and the table starts empty.
    for (const std::string& line : lines) // growing one key at a time
        counts.add_product(line);
    // The categories come after the products that use them: a product counted as lacking its
    // category must stop being faulty once the key arrives.
    counts.add_category("0");
    counts.add_category("1");
    expect_counts_agree(counts, products, categories);
}

// Plain numbers are counted in a table of the range the reset found; a key
// outside it, or one that only looks like a number, must still meet its equals.
TEST(fault_counts, numbers_inside_and_outside_the_counted_range_meet_their_equals) {
    std::vector<std::string> lines;
    for (int i = 0; i < 2000; ++i)
        lines.push_back(std::to_string(1000 + i) + "|P|d|" + std::to_string(i % 50) + "|s|p|m");
    line_list products(lines);
    list_lines categories({"0   Null", "1   Eins", "01   Null-Eins", "x   Ix"});
    // The even keys up to 48 exist; 3, 5 and so on up to 49 do not, so faults lie throughout the
    // list.
    for (int i = 2; i < 50; i += 2)
        categories.add(std::to_string(i) + "   Gerade");
    product_fault_counts counts;
    counts.reset(products, categories);
    expect_counts_agree(counts, products, categories);

    // The reset saw the numbers 1000 to 2999. Each row adds one product, and the counts are
    // compared after each, so that a first key outside the range is checked alone before its equal
    // arrives.
    const char* const added[] = {
        "1000|same as the first|d|1",
        " 1001 |blanks around the second|d|1",
        "01002|a leading zero is another number|d|1",
        "999999999|far above the range|d|1",
        "999999999|twice far above|d|01",
        "4294967295|ten digits|d|4294967295",
        "4294967295|ten digits again|d|x",
        "5|below the range|d|0",
        "5|twice below|d|00",
        "0|zero|d|",
        "00|zeros|d|1",
    };
    for (const char* line : added) {
        SCOPED_TRACE(line);
        products.add(line);
        counts.add_product(line);
        expect_counts_agree(counts, products, categories);
    }
    counts.remove_category("01");
    // "01" stands at index 2. Once it is gone, the second 999999999 lacks its category, while
    // products of category "1" must not be touched.
    categories.erase(2);
    expect_counts_agree(counts, products, categories);
    EXPECT_TRUE(counts.may_have_number("999999999"));
    // 3000 is the first number past the range.
    EXPECT_FALSE(counts.may_have_number("3000"));
    // A leading zero makes another key, even with the same digits behind it.
    EXPECT_FALSE(counts.may_have_number("0999999999"));
}

// Enough products to be read in parts at once, faults spread over all of them.
TEST(fault_counts, count_a_large_list_as_a_full_search_finds_it) {
    std::vector<std::string> lines;
    for (int i = 0; i < 120'000; ++i) {
        const int number = i % 1000 == 0 ? i + 1 : i; // shared now and then
        const std::string cat = i % 777 == 0 ? "0" + std::to_string(i % 5) : std::to_string(i % 5);
        // Each 500th number gets a blank and a letter in front, so plain and other keys are mixed
        // throughout the list.
        lines.push_back((i % 500 == 0 ? " N" : "") + std::to_string(number) + "|P|d|" + cat);
    }
    const line_list products(lines);
    // The list has "03" but not "3": product 3 lacks its category, while product 3108, a multiple
    // of 777, is written with "03" and has it. Category 4 is missing in both spellings.
    const list_lines categories({"0   Null", "1   Eins", "2   Zwei", "03   Drei"});
    product_fault_counts counts;
    counts.reset(products, categories);
    expect_counts_agree(counts, products, categories);
}

// Only counts kept in the direct tables are exact: a key counted by its hash
// may share its count with another key, so a save must search then.
TEST(fault_counts, are_exact_while_every_key_is_a_plain_number_in_the_counted_range) {
    const line_list products(std::vector<std::string>{"10|A|d|1", "11|B|d|2", "12|C|d|1"});
    const list_lines categories({"1   Eins", "2   Zwei"});
    struct change {
        const char* what;
        const char* product;  // added
        const char* category; // added
        bool exact;
    };
    // The reset finds the numbers 10 to 12 and the categories 1 and 2. A second 11 is a fault, yet
    // the counts stay exact; one key outside a range or not plain ends that, be it a number or a
    // category.
    const change cases[] = {
        {"nothing", nullptr, nullptr, true},
        {"a product inside the range", "11|D|d|2", nullptr, true},
        {"a number below the range", "9|E|d|1", nullptr, false},
        {"a number far above the range", "5000|E|d|1", nullptr, false},
        {"a number that is not plain", "A-1|F|d|1", nullptr, false},
        {"a category key that is not plain", nullptr, "01   Null-Eins", false},
        {"a product of a category outside the range", "10|G|d|5000", nullptr, false},
    };
    for (const change& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh counts for each case, as an inexact key from one would spoil the next.
        product_fault_counts counts;
        counts.reset(products, categories);
        if (c.product)
            counts.add_product(c.product);
        if (c.category)
            counts.add_category(category_key_of(c.category));
        EXPECT_EQ(counts.exact(), c.exact);
    }
}

TEST(fault_counts, plain_numbers) {
    // A plain number has one to nine digits and no leading zero, apart from "0" itself, so it fits
    // in 32 bits. Blanks are not cut off here: " 1" is not plain.
    const std::pair<const char*, std::uint32_t> cases[] = {
        {"0", 0},          {"7", 7},          {"999999999", 999999999},  {"", not_plain},
        {"01", not_plain}, {"00", not_plain}, {"1000000000", not_plain}, {" 1", not_plain},
        {"1a", not_plain}, {"-1", not_plain}, {"+1", not_plain},
    };
    for (const auto& [key, number] : cases)
        EXPECT_EQ(plain_number(key), number) << key;
}

} // namespace
} // namespace korvana::test
