#pragma once
// Prices in the shop's usual form: euros with a comma and two cent digits,
// the thousands grouped by points or not, with " €" behind them or without
// ("12,90 €", "1.299,00 €", "12,90"). A price field is free text; these are
// the texts that read as prices, and the form a changed price is written in.
// Texts are code-page texts (the euro sign is the byte 0x80).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korvana {

struct price_form {
    bool grouped;           // "1.299,00" rather than "1299,00"
    std::string_view after; // what follows the amount: " €" or nothing
};

// Every form a price may take, the shop's own first.
inline constexpr std::array<price_form, 4> price_forms{{
    {true, " \x80"},
    {false, " \x80"},
    {true, ""},
    {false, ""},
}};
inline constexpr price_form shop_price_form = price_forms[0];

struct price {
    std::int64_t cents;
    price_form form;
};

// The price a text gives, with its form; nothing for a text in none of the
// forms ("12.5", "12,5 €", "abc", "ab 5", "", a negative amount). Blanks
// around the text do not count. An amount below 1.000 reads as grouped.
std::optional<price> parse_price(std::string_view text);

// `cents` in `form` ("1.299,00 €"); a negative amount gets a "-" in front.
std::string format_price(std::int64_t cents, price_form form = shop_price_form);

// A price as shops type it, read for a change of its amount: one amount,
// with a currency sign before or after it or none, the blanks as typed
// ("12,50 \x80", "12,5", "12.50 \x80", "\x80 12,50", "12,50 EUR", "1.299,00").
// The amount has a decimal comma or point with one or two digits, or none;
// its thousands may be grouped by points (by commas when the decimal mark is
// a point). Anything else around the amount, a second amount, a sign in
// front or a three-digit part after a single comma ("1,299": cents or
// thousands?) makes the text unreadable.
struct written_price {
    std::int64_t cents;
    bool grouped;              // written back grouped ("1.299,00")
    std::string before, after; // the text around the amount: "\x80 ", " EUR", ""
};

// The currency signs a written price may carry.
inline constexpr std::array<std::string_view, 3> currency_signs{"\x80", "EUR", "&euro;"};

// Amounts above this many euro digits are not read, so that any change of
// them stays far from the limit of the cents.
inline constexpr std::size_t most_written_euro_digits = 10;

std::optional<written_price> read_written_price(std::string_view text);

// The price in its form with another amount: two decimals after a comma,
// grouped as it was, the text around it as it was ("€ 13,75").
std::string rewrite_price(const written_price& form, std::int64_t cents);

// The question before a price in none of the forms is taken (UTF-8).
std::string unusual_price_question(std::string_view price_text);

} // namespace korvana
