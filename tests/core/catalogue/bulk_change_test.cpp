/*
 * Checks how one change is applied to many products at once, from the typed number to the
 * rewritten record line. The price functions are tried on their own first; the plan tests then run
 * over one small catalogue whose prices and VAT texts are written in different ways. A bulk_what
 * says what changes and a scope says for which products, and plan_bulk_change answers with the
 * changed and the skipped ones. The catalogue is const there, so several plans can be made from
 * the same one.
 */
#include "catalogue/bulk_change.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace korvana::test {
namespace {

TEST(bulk_change, each_rounding_takes_the_nearest_allowed_amount) {
    using enum price_rounding;
    // A tie goes up: 1349 lies 50 from both 1299 and 1399 and becomes 1399. For 30 the nearest
    // ending would be -1, 31 away against 69, but a price may not fall below 0, so 99 is taken.
    const struct {
        std::int64_t cents;
        price_rounding rounding;
        std::int64_t rounded;
    } cases[] = {
        {1234, cents, 1234},      {1232, five_cents, 1230}, {1233, five_cents, 1235},
        {1235, five_cents, 1235}, {1234, ten_cents, 1230},  {1235, ten_cents, 1240},
        {1320, ending_99, 1299},  {1350, ending_99, 1399},  {1349, ending_99, 1399}, // as near
        {1348, ending_99, 1299},  {1399, ending_99, 1399},  {30, ending_99, 99},     // not below 0
        {0, ending_99, 99},       {1344, ending_95, 1295},  {1346, ending_95, 1395},
        {1345, ending_95, 1395},  {1340, ending_90, 1390},  {1339, ending_90, 1290},
        {1390, ending_90, 1390},  {0, five_cents, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(round_price(c.cents, c.rounding), c.rounded)
            << c.cents << " " << static_cast<int>(c.rounding);
}

TEST(bulk_change, a_price_changes_to_whole_cents_before_it_is_rounded) {
    using enum price_step;
    // A percent step counts in hundredths of a percent, so 1000 adds 10 percent: 1200 + 120 =
    // 1320.
    EXPECT_EQ(changed_price(1200, percent, 1000, price_rounding::cents), 1320);
    // The 1320 from above is 21 away from 1299 and 79 from 1399, so the ending takes back most of
    // the increase.
    EXPECT_EQ(changed_price(1200, percent, 1000, price_rounding::ending_99), 1299);
    EXPECT_EQ(changed_price(1299, percent, 1000, price_rounding::cents), 1429); // 14,289
    EXPECT_EQ(changed_price(1005, percent, -1000, price_rounding::cents), 905); // 9,045 up
    // 1990 plus 5 percent is 2089.5; it becomes 2090 first, which already has the ending.
    EXPECT_EQ(changed_price(1990, percent, 500, price_rounding::ending_90), 2090);
    // An amount step counts in cents and is added as it stands.
    EXPECT_EQ(changed_price(999, amount, 100, price_rounding::cents), 1099);
    EXPECT_EQ(changed_price(999, amount, -999, price_rounding::cents), 0);
    EXPECT_EQ(changed_price(999, percent, -10000, price_rounding::cents), 0);
    EXPECT_EQ(changed_price(999, amount, -1000, price_rounding::cents), std::nullopt);
    // 999 times -0.0001 is about -0.1, which would round to 0. It is refused all the same, so the
    // sign must be judged before the rounding to whole cents.
    EXPECT_EQ(changed_price(999, percent, -10001, price_rounding::cents), std::nullopt);
    // The largest readable price and the largest change stay within range.
    EXPECT_EQ(changed_price(999'999'999'999, percent, most_change_value, price_rounding::cents),
              100'999'999'999'899);
}

TEST(bulk_change, a_typed_change_value_reads_in_hundredths) {
    // Comma and point both start the decimals, of which there may be one or two, with a digit
    // needed on each side. So "1.000" is refused instead of being read as 1 or as 1000.
    const struct {
        const char* text;
        std::optional<std::int64_t> value;
    } cases[] = {
        {"10", 1000},       {"-5", -500},     {"+2,5", 250}, {"0,99", 99}, {" 1.25 ", 125},
        {"10000", 1000000}, {"10000,01", {}}, {"", {}},      {"-", {}},    {",5", {}},
        {"5,", {}},         {"5,123", {}},    {"1.000", {}}, {"5 %", {}},  {"abc", {}},
        {"123456789", {}},  {"--5", {}},      {"5,5a", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse_change_value(c.text), c.value) << c.text;
}

// Both lists have the same order: an index in a plan means the same product in either.
struct catalogue {
    line_list records;
    list_lines shown;
};

catalogue sample() {
    // The currency stands after the amount, before it or not at all, and 103 has no amount, so
    // that a plan must keep each form. The fields are split at the bar: the fourth is the
    // category, the sixth the price, the last the VAT text.
    std::vector<std::string> records = {
        "101|Bienenwachskerze|d|1|10 cm|12,00 \x80|19%",
        "102|Stumpenkerze|d|1|8 cm|\x80 4.5|19%",
        "103|Teelichter|d|1|50 St.|auf Anfrage|19%",
        "201|Tischdecke|d|2|2 m|20,00 EUR|inkl. 19% MwSt.",
        "202|Serviette|d|2|1 St.|1,50|7%",
    };
    return {line_list(records), list_lines(line_list(records), record_kind::product)};
}

TEST(bulk_change, a_price_change_plans_each_chosen_product_in_its_own_form) {
    const catalogue shop = sample();
    bulk_what what;
    // Field and step are left at their defaults, which change the price by percent; this is 10
    // percent.
    what.value = 1000;
    what.rounding = price_rounding::ending_99;
    const bulk_plan plan =
        plan_bulk_change(shop.records, shop.shown, {bulk_scope::category, "1", ""}, what);
    ASSERT_EQ(plan.changes.size(), 2u);
    EXPECT_EQ(plan.changes[0].index, 0);
    EXPECT_EQ(plan.changes[0].before, "12,00 \x80");
    EXPECT_EQ(plan.changes[0].after, "12,99 \x80");
    EXPECT_EQ(plan.changes[0].record, "101|Bienenwachskerze|d|1|10 cm|12,99 \x80|19%");
    // 4.5 is read as 450 cents, becomes 495 and then 499, and is written back with a comma and two
    // decimals.
    EXPECT_EQ(plan.changes[1].after, "\x80 4,99"); // 4,95
    ASSERT_EQ(plan.skipped.size(), 1u);
    EXPECT_EQ(plan.skipped[0].index, 2);
    EXPECT_EQ(plan.skipped[0].why, left_alone::unreadable_price);
    EXPECT_EQ(plan.skipped[0].value, "auf Anfrage");

    // Now 10,00 is taken off. 102 would end at -5,50 and 202 at -8,50, so both are skipped next to
    // the unreadable 103.
    what.step = price_step::amount;
    what.value = -1000;
    what.rounding = price_rounding::cents;
    // An empty scope takes the whole list.
    const bulk_plan lower = plan_bulk_change(shop.records, shop.shown, {}, what);
    ASSERT_EQ(lower.changes.size(), 2u);
    EXPECT_EQ(lower.changes[0].after, "2,00 \x80");
    EXPECT_EQ(lower.changes[1].after, "10,00 EUR");
    ASSERT_EQ(lower.skipped.size(), 3u);
    EXPECT_EQ(lower.skipped[0].why, left_alone::negative_price);
    EXPECT_EQ(skip_reason(left_alone::unreadable_price), "nicht geändert: Preis nicht lesbar");
}

TEST(bulk_change, the_found_products_are_those_whose_line_holds_the_text) {
    const catalogue shop = sample();
    bulk_what what;
    what.field = bulk_field::category;
    what.category_key = "2";
    const bulk_plan plan =
        plan_bulk_change(shop.records, shop.shown, {bulk_scope::found, "", "KERZE"}, what);
    // The search ignores case: "KERZE" meets "Bienenwachskerze" and "Stumpenkerze".
    ASSERT_EQ(plan.changes.size(), 2u);
    EXPECT_EQ(plan.changes[1].index, 1);
    EXPECT_EQ(plan.changes[1].before, "1");
    EXPECT_EQ(plan.changes[1].record, "102|Stumpenkerze|d|2|8 cm|\x80 4.5|19%");
    // Numbers are part of the line; an empty text finds nothing.
    EXPECT_EQ(plan_bulk_change(shop.records, shop.shown, {bulk_scope::found, "", "103"}, what)
                  .changes.size(),
              1u);
    EXPECT_TRUE(plan_bulk_change(shop.records, shop.shown, {bulk_scope::found, "", ""}, what)
                    .changes.empty());
    // Those already in the category do not change.
    what.category_key = "1";
    EXPECT_EQ(plan_bulk_change(shop.records, shop.shown, {}, what).changes.size(), 2u);
}

TEST(bulk_change, the_vat_text_is_replaced_exactly_as_typed) {
    const catalogue shop = sample();
    bulk_what what;
    what.field = bulk_field::vat;
    what.vat_from = "19%";
    what.vat_to = "7 %";
    const bulk_plan plan = plan_bulk_change(shop.records, shop.shown, {}, what);
    // 202 has "7%" and does not hold "19%", so it is not in the plan; 201 keeps the words around
    // the replaced part.
    ASSERT_EQ(plan.changes.size(), 4u);
    EXPECT_EQ(plan.changes[3].after, "inkl. 7 % MwSt.");
    EXPECT_EQ(plan.changes[3].record, "201|Tischdecke|d|2|2 m|20,00 EUR|inkl. 7 % MwSt.");
    what.vat_from = "19 %"; // not in any text
    EXPECT_TRUE(plan_bulk_change(shop.records, shop.shown, {}, what).changes.empty());
    what.vat_from.clear(); // the whole text
    what.vat_to = "7%";
    // 202 already reads "7%", so again four of the five change.
    EXPECT_EQ(plan_bulk_change(shop.records, shop.shown, {}, what).changes.size(), 4u);
}

TEST(bulk_change, a_new_vat_text_must_be_given_without_the_separator) {
    bulk_what what;
    what.field = bulk_field::vat;
    EXPECT_EQ(bulk_what_refusal(what, "MwSt."), "Bitte geben Sie den neuen Text für »MwSt.« an.");
    // The bar splits the fields of a record, so one inside the text would shift the fields behind
    // it.
    what.vat_to = "7|%";
    EXPECT_EQ(bulk_what_refusal(what, "MwSt."),
              "Das Zeichen | darf im Feld »MwSt.« nicht vorkommen.");
    what.vat_to = "7%";
    EXPECT_EQ(bulk_what_refusal(what, "MwSt."), std::nullopt);
    // The VAT text is empty again, but it does not matter while another field is changed.
    what.field = bulk_field::price;
    what.vat_to.clear();
    EXPECT_EQ(bulk_what_refusal(what, "MwSt."), std::nullopt);
}

} // namespace
} // namespace korvana::test
