/*
 * Works out what one change would do to many products without touching the list. plan_bulk_change
 * splits each record, asks chosen whether it is meant, computes the new field text and stores the
 * finished record line in the plan. Prices pass through changed_price, which applies the
 * percentage or amount, refuses a result below zero and only then rounds. Amounts are whole cents
 * and percentages hundredths of a percent, so no floating point is involved. Typed input is
 * checked beforehand by parse_change_value and bulk_what_refusal.
 */
#include "catalogue/bulk_change.h"

#include "catalogue/price_forms.h"
#include "catalogue/record_checks.h"
#include "catalogue/records.h"
#include "store/text_rules.h"

#include <utility>

namespace korvana {
namespace {

// The nearer of the two, the higher one when both are as near.
std::int64_t nearer(std::int64_t cents, std::int64_t below, std::int64_t above) {
    // Near zero the lower candidate can be negative, and then the upper one wins however far away
    // it is.
    if (below < 0)
        return above;
    return cents - below < above - cents ? below : above;
}

// Expects cents of zero or more, which changed_price ensures, because % would round a negative
// amount towards zero. 1237 in steps of 5 lies between 1235 and 1240 and gives 1235; 1235 in steps
// of 10 is a tie and gives 1240.
std::int64_t round_to_step(std::int64_t cents, std::int64_t step) {
    const std::int64_t below = cents - cents % step;
    return below == cents ? cents : nearer(cents, below, below + step);
}

std::int64_t round_to_ending(std::int64_t cents, std::int64_t ending) {
    std::int64_t below = cents / 100 * 100 + ending;
    if (below == cents)
        return cents;
    // The ending within the same euro may lie above the price. For 1250 and 99 it is 1299, so
    // below drops to 1199; the distances are 51 and 49, and 1299 is taken.
    if (below > cents)
        below -= 100;
    return nearer(cents, below, below + 100);
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

bool chosen(const product_record& product, const list_lines& shown, int i, const bulk_which& which,
            const std::string& folded_find) {
    switch (which.scope) {
    case bulk_scope::all:
        return true;
    case bulk_scope::category:
        return product.cat == which.category_key;
    case bulk_scope::found:
        // An empty search text would be found in every line, so it chooses nothing instead. The
        // caller folds the search text once for the whole run.
        return !folded_find.empty() &&
               fold_case(shown.get(i)).find(folded_find) != std::string::npos;
    }
    return false;
}

std::string replace_each(std::string_view text, std::string_view from, std::string_view to) {
    // Besides replacing the whole text, this keeps the loop below finite: an empty text is found
    // at every position, and `at` would never move on.
    if (from.empty())
        return std::string(to);
    std::string out;
    std::size_t at = 0;
    // The search goes on behind the hit in the source text, so inserted text is not searched
    // again: "19" to "119" turns "19 %" into "119 %" and stops.
    for (std::size_t hit; (hit = text.find(from, at)) != std::string_view::npos;
         at = hit + from.size())
        out.append(text.substr(at, hit - at)).append(to);
    return out.append(text.substr(at));
}

// Gives a reference into the product, so that writing the field also changes the record joined
// from it later.
std::string& field_of(product_record& product, bulk_field field) {
    switch (field) {
    case bulk_field::vat:
        return product.mwst;
    case bulk_field::category:
        return product.cat;
    case bulk_field::price:
        break;
    }
    return product.price;
}

} // namespace

std::int64_t round_price(std::int64_t cents, price_rounding rounding) {
    switch (rounding) {
    case price_rounding::cents:
        return cents;
    case price_rounding::five_cents:
        return round_to_step(cents, 5);
    case price_rounding::ten_cents:
        return round_to_step(cents, 10);
    case price_rounding::ending_99:
        return round_to_ending(cents, 99);
    case price_rounding::ending_95:
        return round_to_ending(cents, 95);
    case price_rounding::ending_90:
        return round_to_ending(cents, 90);
    }
    return cents;
}

std::optional<std::int64_t> changed_price(std::int64_t cents, price_step step, std::int64_t value,
                                          price_rounding rounding) {
    std::int64_t raw = cents + value;
    if (step == price_step::percent) {
        // 10000 stands for 100 %. 1250 cents at -5 % are 1250 * 9500 = 11875000, and adding 5000
        // before the division gives 1188; rounding to five cents then makes 1190.
        const std::int64_t scaled = cents * (10000 + value);
        // The sign is tested before dividing, because 5000 is added and division cuts towards
        // zero: 1 cent at -150 % gives -5000 and would otherwise come out as 0. Exactly -100 % is
        // allowed and gives 0.
        raw = scaled < 0 ? -1 : (scaled + 5000) / 10000;
    }
    if (raw < 0)
        return std::nullopt;
    return round_price(raw, rounding);
}

std::optional<std::int64_t> parse_change_value(std::string_view text) {
    text = trim_blanks(text);
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    std::size_t digits = 0;
    std::int64_t value = 0;
    while (digits < text.size() && is_digit(text[digits])) {
        // Stops at a ninth digit, leading zeros counted, which keeps the value far from
        // overflowing.
        if (digits == 8)
            return std::nullopt;
        value = value * 10 + (text[digits++] - '0');
    }
    if (digits == 0)
        return std::nullopt;
    value *= 100;
    std::string_view fraction = text.substr(digits);
    if (!fraction.empty()) {
        // One digit counts as tens, so "2,5" gives 200 + 50 = 250 and "0,05" gives 5. "2," is
        // refused, and so is "10.000", since a point is read only as a decimal sign.
        if ((fraction[0] != ',' && fraction[0] != '.') || fraction.size() < 2 ||
            fraction.size() > 3 || !is_digit(fraction[1]) ||
            (fraction.size() == 3 && !is_digit(fraction[2])))
            return std::nullopt;
        value += (fraction[1] - '0') * 10 + (fraction.size() == 3 ? fraction[2] - '0' : 0);
    }
    if (value > most_change_value)
        return std::nullopt;
    return negative ? -value : value;
}

bulk_plan plan_bulk_change(const line_list& products, const list_lines& shown,
                           const bulk_which& which, const bulk_what& what) {
    bulk_plan plan;
    const std::string folded_find = fold_case(which.find_text);
    for (int i = 0; i < products.count(); ++i) {
        product_record product = split_product_record(products.get(i));
        if (!chosen(product, shown, i, which, folded_find))
            continue;
        std::string& field = field_of(product, what.field);
        std::string after;
        if (what.field == bulk_field::price) {
            const std::optional<written_price> price = read_written_price(field);
            const std::optional<std::int64_t> cents =
                price ? changed_price(price->cents, what.step, what.value, what.rounding)
                      : std::nullopt;
            if (!cents) {
                // A price that was read but gave no new amount can only have fallen below zero.
                plan.skipped.push_back(
                    {i, price ? left_alone::negative_price : left_alone::unreadable_price, field});
                continue;
            }
            after = rewrite_price(*price, *cents);
        } else if (what.field == bulk_field::vat) {
            after = replace_each(field, what.vat_from, what.vat_to);
        } else {
            after = what.category_key;
        }
        // Compares texts, so a product without a hit for vat_from, or already in the new category,
        // drops out here.
        if (after == field)
            continue;
        // The new text has to be in the product before join_product_record runs. It is copied
        // here, not moved, because the entry still needs it.
        std::string before = std::exchange(field, after);
        plan.changes.push_back(
            {i, std::move(before), std::move(after), join_product_record(product)});
    }
    return plan;
}

std::string_view skip_reason(left_alone why) {
    return why == left_alone::unreadable_price ? "nicht geändert: Preis nicht lesbar"
                                               : "nicht geändert: Preis wäre kleiner als 0";
}

std::optional<std::string> bulk_what_refusal(const bulk_what& what, std::string_view vat_label) {
    // Only the VAT change writes freely typed text into a record. vat_from is merely searched for,
    // so it is not checked.
    if (what.field != bulk_field::vat)
        return std::nullopt;
    if (what.vat_to.empty())
        return "Bitte geben Sie den neuen Text für »" + std::string(vat_label) + "« an.";
    const labelled_text fields[] = {{vat_label, what.vat_to}};
    return separator_refusal(fields);
}

} // namespace korvana
