/*
 * Pins down the text rules with small inputs and their exact results: comparing, folding case in
 * single-byte code-page text, dropping empty lines in place, and turning 32-bit integers into text
 * and back. Readable numbers are parsed with and without a fallback; unreadable ones must return
 * the fallback or, without one, throw. The tests share no state and need no order.
 */
#include "line_helpers.h"
#include "message_helpers.h"
#include "store/error.h"
#include "store/text_rules.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace korvana::test {
namespace {

TEST(text_rules, equality_is_exact) {
    EXPECT_TRUE(texts_equal("A1", "A1"));
    EXPECT_FALSE(texts_equal("a1", "A1"));
    EXPECT_FALSE(texts_equal("A1 ", "A1"));
    // The explicit length keeps the zero byte, so a comparison that stops there like a C string
    // would wrongly find the two equal.
    EXPECT_FALSE(texts_equal(std::string("A\0", 2), "A"));
    EXPECT_TRUE(texts_equal("", ""));
}

TEST(text_rules, fold_case_lowers_the_code_page_capitals_only) {
    EXPECT_EQ(fold_case("AbC-09 \xC4\xD6\xDC\xDF"), "abc-09 \xE4\xF6\xFC\xDF");
    // The distance between the cases varies: 0x8A to 0x9A is 0x10, 0x9F to 0xFF is 0x60, and the
    // letters above use 0x20.
    EXPECT_EQ(fold_case("\x8A\x8C\x8E\x9F"), "\x9A\x9C\x9E\xFF");
    EXPECT_EQ(fold_case("\xD7\xE4\x80"), "\xD7\xE4\x80"); // the multiplication sign stays
}

TEST(text_rules, remove_empty_lines_keeps_blank_lines_and_order) {
    line_list list({"a", "", "", "b", " ", ""});
    remove_empty_lines(list);
    EXPECT_EQ(lines_of(list), (std::vector<std::string>{"a", "b", " "}));

    line_list only_empty({"", ""});
    remove_empty_lines(only_empty);
    EXPECT_EQ(only_empty.count(), 0);
}

TEST(text_rules, parse_integer_valid_texts) {
    // Hexadecimal digits fill the 32 bits as they are, so $80000000 is INT_MIN, while the same
    // value in decimal, 2147483648, is refused.
    const struct {
        const char* text;
        std::int32_t expected;
    } cases[] = {
        {" 42", 42},
        {"   -5", -5},
        {"+7", 7},
        {"-0", 0},
        {"000", 0},
        {"0", 0},
        {"0x1F", 31},
        {"0X1f", 31},
        {"$1f", 31},
        {"x1F", 31},
        {"X1F", 31},
        {"$FFFFFFFF", -1},
        {"$80000000", INT_MIN},
        {"$000000001", 1}, // leading zeros are not significant digits
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"0002147483647", INT_MAX},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse_integer(c.text), c.expected) << c.text;
        // No case expects 99, so a fallback returned for a valid text would show.
        EXPECT_EQ(parse_integer(c.text, 99), c.expected) << c.text;
    }
}

TEST(text_rules, parse_integer_invalid_texts) {
    for (const char* text :
         {"42 ", "0x",  "1e3", "2147483648", "-2147483649", "99999999999", "+$10", "-$10",
          "",    "   ", "\t5", "-",          "+",           "$",           "x",    "$123456789",
          "--5", "- 5", "$G",  "0x-1",       "12abc",       "abc",         "1 2",  "\xB2"}) {
        EXPECT_EQ(parse_integer(text, -7), -7) << text;
        EXPECT_THROW(parse_integer(text), error) << text;
    }
}

TEST(text_rules, number_error_shows_the_text) {
    try {
        parse_integer("12\xE4");
        // Reached only when nothing was thrown; without it the test would pass unnoticed.
        FAIL();
    } catch (const error& e) {
        EXPECT_EQ(e.kind(), error_kind::number);
        EXPECT_EQ(first_line(e.what()),
                  "'12\xC3\xA4' is not a valid integer value"); // shown as UTF-8
    }
}

TEST(text_rules, format_integer) {
    EXPECT_EQ(format_integer(0), "0");
    EXPECT_EQ(format_integer(640), "640");
    EXPECT_EQ(format_integer(-5), "-5");
    // INT_MIN has no positive counterpart in 32 bits, so negating it before formatting would
    // overflow.
    EXPECT_EQ(format_integer(INT_MIN), "-2147483648");
    EXPECT_EQ(parse_integer(format_integer(INT_MAX)), INT_MAX);
}

} // namespace
} // namespace korvana::test
