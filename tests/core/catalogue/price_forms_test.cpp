/*
 * Checks two readers of price texts against tables of cases. The strict one, parse_price, accepts
 * four fixed forms and returns cents with the form found, so that format_price can write an amount
 * back alike. The lenient one, read_written_price, takes the looser spellings people type and
 * keeps what surrounds the amount, which rewrite_price puts around a new one. Amounts are whole
 * cents throughout, and a text that cannot be read gives an empty optional. The last test covers
 * the question asked about a price that looks odd.
 */
#include "catalogue/price_forms.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace korvana::test {
namespace {

// These indices rely on the order of price_forms: with the euro sign before without it, and
// grouped before ungrouped within each pair. Reordering that array changes what the tests below
// expect.
constexpr price_form grouped_euro = price_forms[0];
constexpr price_form plain_euro = price_forms[1];
constexpr price_form grouped_bare = price_forms[2];
constexpr price_form plain_bare = price_forms[3];

bool same_form(price_form a, price_form b) {
    return a.grouped == b.grouped && a.after == b.after;
}

// Texts in the code page: the euro sign is the byte 0x80.
TEST(price_forms, the_usual_forms_read_as_cents_and_their_form) {
    // Below 1000 the grouped and ungrouped forms look the same, and the grouped one is reported:
    // "12,90" gives grouped_bare, while "1299,00 €" can only be plain.
    const struct {
        const char* text;
        std::int64_t cents;
        price_form form;
    } prices[] = {
        {"12,90 \x80", 1290, grouped_euro},        {"12,90", 1290, grouped_bare},
        {"1.299,00 \x80", 129900, grouped_euro},   {"1299,00 \x80", 129900, plain_euro},
        {"1.234.567,89", 123456789, grouped_bare}, {"1234567,89", 123456789, plain_bare},
        {"0,99 \x80", 99, grouped_euro},           {"0,00", 0, grouped_bare},
        {"  8,50 \x80 ", 850, grouped_euro}, // blanks around it do not count
    };
    for (const auto& c : prices) {
        SCOPED_TRACE(c.text);
        const std::optional<price> read = parse_price(c.text);
        // Stops the test on an empty result, because the next lines dereference it.
        ASSERT_TRUE(read);
        EXPECT_EQ(read->cents, c.cents);
        EXPECT_TRUE(same_form(read->form, c.form));
    }
}

// The strict reader wants exactly two decimals after a comma, groups of three digits after a first
// group of one to three, no leading zero and one blank before the sign. So "1234.567,00" fails on
// its first group and "12,90  €" on its second blank.
TEST(price_forms, other_texts_are_no_prices) {
    const char* const others[] = {
        "12.5",
        "12,5 \x80",
        "12,5",
        "12,901",
        "12.90 \x80",
        "12,90\x80",
        "12,90 EUR",
        "\x80 12,90",
        "12",
        "12 \x80",
        "abc",
        "ab 5",
        "",
        "   ",
        ",90",
        "012,90",
        "-5,00 \x80",
        "1.2999,00",
        "12.99,00",
        "1.299.0,00",
        ".299,00",
        "1..299,00",
        "1,299.00",
        "12,9a",
        "1234.567,00",
        "99999999999999,00",
        "12,90  \x80",
    };
    for (const char* text : others)
        EXPECT_FALSE(parse_price(text)) << text;
}

// A bulk change parses, computes in cents and writes back in the form read.
TEST(price_forms, a_price_is_written_back_in_its_form) {
    const struct {
        std::int64_t cents;
        price_form form;
        const char* text;
    } written[] = {
        {1290, grouped_euro, "12,90 \x80"},    {129900, grouped_euro, "1.299,00 \x80"},
        {129900, plain_euro, "1299,00 \x80"},  {5, grouped_bare, "0,05"},
        {100000000, plain_bare, "1000000,00"}, {123456789, grouped_bare, "1.234.567,89"},
        {-500, grouped_euro, "-5,00 \x80"},    {99900, grouped_euro, "999,00 \x80"},
    };
    for (const auto& c : written) {
        EXPECT_EQ(format_price(c.cents, c.form), c.text);
        // A negative amount can be written but not read: parse_price refuses "-5,00 €", so there
        // is no way back to check.
        if (c.cents < 0)
            continue;
        const std::optional<price> back = parse_price(c.text);
        ASSERT_TRUE(back) << c.text;
        EXPECT_EQ(back->cents, c.cents);
        EXPECT_EQ(format_price(back->cents, back->form), c.text);
    }
    // Without a form the euro sign is added; 12,90 is too small to show whether thousands are
    // grouped.
    EXPECT_EQ(format_price(1290), "12,90 \x80");
}

// A bulk change reads the forms shops type and writes the new amount back
// in the same form, two decimals after a comma.
TEST(price_forms, a_written_price_keeps_its_form_with_a_new_amount) {
    // Every case is rewritten with 123450 cents. A dot before three digits groups thousands, so
    // "1.299" is 129900 cents, but before one or two digits it marks decimals, so "12.5" is 1250.
    // Where the old amount shows no grouping choice, the new one is grouped. One literal is split
    // after \x80 because the escape would otherwise swallow the digits that follow.
    const struct {
        const char* text;
        std::int64_t cents;
        const char* rewritten; // with 1234,50
    } prices[] = {
        {"12,50 \x80", 1250, "1.234,50 \x80"},
        {"12,5", 1250, "1.234,50"},
        {"12.50 \x80", 1250, "1.234,50 \x80"},
        {"12.5", 1250, "1.234,50"},
        {"\x80 12,50", 1250, "\x80 1.234,50"},
        {"\x80"
         "12,50",
         1250,
         "\x80"
         "1.234,50"},
        {"12,50 EUR", 1250, "1.234,50 EUR"},
        {"12,50\x80", 1250, "1.234,50\x80"},
        {"12 \x80", 1200, "1.234,50 \x80"},
        {"12,50 &euro;", 1250, "1.234,50 &euro;"},
        {"1.299,00 \x80", 129900, "1.234,50 \x80"},
        {"1299,00 \x80", 129900, "1234,50 \x80"}, // ungrouped stays so
        {"1.299", 129900, "1.234,50"},
        {"1,299.95", 129995, "1.234,50"},
        {"1.234.567,89", 123456789, "1.234,50"},
        {"0,99", 99, "1.234,50"},
        {" 12,50  \x80 ", 1250, " 1.234,50  \x80 "}, // blanks as typed
    };
    for (const auto& c : prices) {
        SCOPED_TRACE(c.text);
        const std::optional<written_price> read = read_written_price(c.text);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->cents, c.cents);
        EXPECT_EQ(rewrite_price(*read, 123450), c.rewritten);
    }
    EXPECT_EQ(rewrite_price(*read_written_price("\x80 9,99"), 5), "\x80 0,05");
}

TEST(price_forms, a_written_price_needs_one_amount_and_at_most_one_sign) {
    const char* const unreadable[] = {
        "",
        "abc",
        "auf Anfrage",
        "ab 5,00 \x80",
        "5,00 - 7,00 \x80",
        "2 x 5,00",
        "-5,00 \x80",
        "\x80 5,00 \x80",
        "12,-",
        "12,",
        "1,299",
        "12,501",
        "1.2999,00",
        "1.299.50",
        "12,345.678",
        "012,50",
        "12 $",
        "12,50 \x80 netto",
        "12345678901,00",
        "1..299",
        ".50",
        "5,00 \x80 / 3 St.",
    };
    for (const char* text : unreadable)
        EXPECT_FALSE(read_written_price(text)) << text;
    // Ten digits before the comma are the most that is read; the eleven in the list above are
    // refused. This amount in cents no longer fits 32 bits.
    EXPECT_TRUE(read_written_price("1234567890,00"));
}

TEST(price_forms, the_question_quotes_the_typed_price) {
    EXPECT_EQ(unusual_price_question("12.5"),
              "Der Preis »12.5« sieht nicht wie ein Preis aus (z. B. 12,50 €). Trotzdem "
              "übernehmen?");
    // The price comes in as code-page bytes, and the message shows its 0x80 as a euro sign.
    EXPECT_EQ(unusual_price_question("5 \x80"),
              "Der Preis »5 €« sieht nicht wie ein Preis aus (z. B. 12,50 €). Trotzdem "
              "übernehmen?");
}

} // namespace
} // namespace korvana::test
