/*
 * Checks the rules of the shop check: their kind and German message, the order in which findings
 * are listed, the summary line and the picture sizes used as limits. A finding joins a rule with a
 * place; the rule determines whether it is an error or a hint, and that kind leads both the
 * sorting and the counting. Messages are built from a rule and its details, which fill the text in
 * the order given.
 */
#include "check/check_rules.h"

#include <gtest/gtest.h>

namespace korvana {
namespace {

TEST(CheckRules, EachRuleHasItsKindAndMessage) {
    // `details` refers to arrays that live as long as `cases`; a case copied out to outlive the
    // table would be left with dangling details.
    const struct {
        check_rule rule;
        finding_kind kind;
        std::initializer_list<std::string_view> details;
        const char* message;
    } cases[] = {
        {check_rule::missing_picture, finding_kind::error, {}, "Das Bild fehlt."},
        {check_rule::unreadable_picture,
         finding_kind::error,
         {},
         "Das Bild ist keine lesbare JPEG-Datei."},
        {check_rule::wrong_picture_size,
         finding_kind::hint,
         {"400", "400", "300", "300"},
         "Das Bild hat 400 x 400 Pixel statt 300 x 300."},
        {check_rule::missing_category, finding_kind::error, {"9"}, "Kategorie 9 gibt es nicht."},
        {check_rule::no_category, finding_kind::error, {}, "Das Produkt hat keine Kategorie."},
        {check_rule::shared_number,
         finding_kind::error,
         {"101"},
         "Die Produktnummer 101 hat auch ein anderes Produkt."},
        {check_rule::no_price, finding_kind::error, {}, "Der Preis fehlt."},
        {check_rule::not_a_price,
         finding_kind::error,
         {"ab 5"},
         "Der Preis »ab 5« ist keine Zahl."},
        {check_rule::unclosed_tag,
         finding_kind::error,
         {"<b>"},
         "Das Tag <b> wird nicht geschlossen."},
        {check_rule::dead_link,
         finding_kind::error,
         {"versand.html"},
         "Der Link auf »versand.html« führt ins Leere."},
        {check_rule::oversized_picture,
         finding_kind::hint,
         {"812", "300", "300", "38"},
         "Die Datei ist 812 KB groß; ein Bild von 300 x 300 Pixel braucht etwa 38 KB."},
        {check_rule::picture_without_product, finding_kind::hint, {}, "Bild ohne Produkt"},
        {check_rule::not_published, finding_kind::hint, {}, "noch nicht veröffentlicht"},
        {check_rule::changed_since_published,
         finding_kind::hint,
         {},
         "seit der letzten Veröffentlichung geändert"},
    };
    // A rule added to check_rules without a row here stops the test at this line, so the table has
    // to grow along with it.
    ASSERT_EQ(std::size(cases), check_rules.size());
    for (const auto& c : cases) {
        EXPECT_EQ(kind_of(c.rule), c.kind) << c.message;
        EXPECT_EQ(rule_message(c.rule, c.details), c.message);
    }
    EXPECT_EQ(kind_name(finding_kind::error), "Fehler");
    EXPECT_EQ(kind_name(finding_kind::hint), "Hinweis");
    // A detail holding "%1" is not read again.
    EXPECT_EQ(rule_message(check_rule::missing_category, {"%1"}), "Kategorie %1 gibt es nicht.");
    // The name goes in with the single byte E4 and comes out as UTF-8, like the rest of the text.
    EXPECT_EQ(product_place_name("101", "Kerze \xE4"), "Produkt 101 »Kerze ä«");
}

// The last two members stay empty because the tests using this helper look at the rule, its kind
// and the place. File places pass -1 as index and are told apart by path.
finding of(check_rule rule, place_kind kind, int index, std::string path = {}) {
    return {rule, {kind, index, std::move(path)}, {}, {}};
}

// Errors come before hints, so the hint at product 0 follows the error in text 1. Within a kind,
// products precede texts and files, then index or path decides. The two findings at product 4 go
// in as shared_number, missing_category and come out reversed, so equal places are ordered by rule
// rather than left as they came.
TEST(CheckRules, SortsByKindThenPlace) {
    std::vector<finding> findings{
        of(check_rule::picture_without_product, place_kind::file, -1, "data/img/b.jpg"),
        of(check_rule::unclosed_tag, place_kind::text, 1),
        of(check_rule::wrong_picture_size, place_kind::product, 0),
        of(check_rule::picture_without_product, place_kind::file, -1, "data/img/a.jpg"),
        of(check_rule::shared_number, place_kind::product, 4),
        of(check_rule::missing_category, place_kind::product, 4),
        of(check_rule::missing_picture, place_kind::product, 7),
    };
    sort_findings(findings);
    // Rule and place are enough to identify a finding here, as the other members are empty.
    std::vector<std::pair<check_rule, finding_place>> order;
    for (const finding& f : findings)
        order.emplace_back(f.rule, f.place);
    const std::vector<std::pair<check_rule, finding_place>> expected{
        {check_rule::missing_category, {place_kind::product, 4, {}}},
        {check_rule::shared_number, {place_kind::product, 4, {}}},
        {check_rule::missing_picture, {place_kind::product, 7, {}}},
        {check_rule::unclosed_tag, {place_kind::text, 1, {}}},
        {check_rule::wrong_picture_size, {place_kind::product, 0, {}}},
        {check_rule::picture_without_product, {place_kind::file, -1, "data/img/a.jpg"}},
        {check_rule::picture_without_product, {place_kind::file, -1, "data/img/b.jpg"}},
    };
    EXPECT_EQ(order, expected);
}

TEST(CheckRules, SummaryCountsErrorsAndHints) {
    // Takes the number of errors and hints and returns the summary for such a list. The places do
    // not matter, which is why the hints can all share one.
    const auto many = [](int errors, int hints) {
        std::vector<finding> findings;
        for (int i = 0; i < errors; ++i)
            findings.push_back(of(check_rule::missing_picture, place_kind::product, i));
        for (int i = 0; i < hints; ++i)
            findings.push_back(of(check_rule::not_published, place_kind::file, -1));
        return findings_summary(findings);
    };
    EXPECT_EQ(many(0, 0), "Keine Probleme gefunden.");
    // "Fehler" is the same in singular and plural, while "Hinweis" gains an "e" from two on. A
    // count of zero is left out, and with both at zero a sentence of its own appears.
    EXPECT_EQ(many(2, 5), "2 Fehler, 5 Hinweise");
    EXPECT_EQ(many(1, 1), "1 Fehler, 1 Hinweis");
    EXPECT_EQ(many(3, 0), "3 Fehler");
    EXPECT_EQ(many(0, 2), "2 Hinweise");
}

TEST(CheckRules, PictureSizesOfTheShop) {
    // The usual size is two bytes for five pixels plus a fixed 2048: 300 x 300 = 90000 pixels give
    // 36000 + 2048 = 38048 bytes. The limit for oversized files is four times that, 152192. With a
    // width of 0 the fixed part remains, so the result does not drop to zero.
    EXPECT_EQ(usual_picture_bytes(300, 300), 36000u + 2048u);
    EXPECT_EQ(oversized_picture_bytes(300, 300), 4 * (36000u + 2048u));
    EXPECT_EQ(usual_picture_bytes(0, 300), 2048u);
}

} // namespace
} // namespace korvana
