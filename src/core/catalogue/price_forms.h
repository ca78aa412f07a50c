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

// The question before a price in none of the forms is taken (UTF-8).
std::string unusual_price_question(std::string_view price_text);

} // namespace korvana
