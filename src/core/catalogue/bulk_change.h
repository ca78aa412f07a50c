#pragma once
// One change applied to many products at once: which products (all, those of
// a category, those whose list line holds a text), what changes (the price by
// a percentage or an amount and then rounded, the VAT text, the category),
// and the plan of every record line it would change, before anything does.
// Texts of records are code-page texts; labels and reasons are UTF-8.

#include "catalogue/list_lines.h"
#include "store/line_list.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvana {

enum class price_rounding { cents, five_cents, ten_cents, ending_99, ending_95, ending_90 };

struct rounding_rule {
    price_rounding rounding;
    std::string_view label;
};

// The roundings in the order they are offered.
inline constexpr std::array<rounding_rule, 6> rounding_rules{{
    {price_rounding::cents, "auf ganze Cent"},
    {price_rounding::five_cents, "auf 5 Cent"},
    {price_rounding::ten_cents, "auf 10 Cent"},
    {price_rounding::ending_99, "auf ,99 endend"},
    {price_rounding::ending_95, "auf ,95 endend"},
    {price_rounding::ending_90, "auf ,90 endend"},
}};

// The nearest amount the rounding allows, the higher one of two as near;
// never below zero (0,30 to ,99 gives 0,99).
std::int64_t round_price(std::int64_t cents, price_rounding rounding);

enum class price_step {
    percent, // the value in hundredths of a percent
    amount,  // the value in cents
};

// The changed amount, first to whole cents (halves up), then rounded; nothing
// when it would be below zero.
std::optional<std::int64_t> changed_price(std::int64_t cents, price_step step, std::int64_t value,
                                          price_rounding rounding);

// The largest value a change takes: 10.000 % or 10.000,00 EUR.
inline constexpr std::int64_t most_change_value = 1'000'000;

// A typed value in hundredths: an optional "+" or "-", digits, and a comma
// or point with one or two more ("10", "-5", "+2,5", "0,99"); blanks around
// it do not count. Nothing for any other text or a value above the largest.
std::optional<std::int64_t> parse_change_value(std::string_view text);

enum class bulk_scope { all, category, found };

struct bulk_which {
    bulk_scope scope = bulk_scope::all;
    std::string category_key; // scope category: the products whose `cat` is it
    std::string find_text;    // scope found: list lines holding it, case ignored
};

enum class bulk_field { price, vat, category };

struct bulk_what {
    bulk_field field = bulk_field::price;
    price_step step = price_step::percent;
    std::int64_t value = 0;
    price_rounding rounding = price_rounding::cents;
    // The VAT text: each `vat_from` in it becomes `vat_to`; an empty
    // `vat_from` replaces the whole text.
    std::string vat_from, vat_to;
    std::string category_key; // the new `cat`
};

// One product the change would change: its index, the field's value before
// and after, and its new record line (every other field as it was).
struct bulk_entry {
    int index;
    std::string before, after;
    std::string record;
};

enum class left_alone { unreadable_price, negative_price };

struct bulk_skip {
    int index;
    left_alone why;
    std::string value;
};

struct bulk_plan {
    std::vector<bulk_entry> changes; // in list order
    std::vector<bulk_skip> skipped;  // chosen products the change leaves alone
};

// The plan for the products (record lines and their list lines, index-aligned).
// A product whose field would stay as it is is in neither list.
bulk_plan plan_bulk_change(const line_list& products, const list_lines& shown,
                           const bulk_which& which, const bulk_what& what);

// "nicht geändert: Preis nicht lesbar".
std::string_view skip_reason(left_alone why);

// Why the change cannot be planned as typed (UTF-8), or nothing: a new VAT
// text that is empty or holds the field separator.
std::optional<std::string> bulk_what_refusal(const bulk_what& what, std::string_view vat_label);

} // namespace korvana
