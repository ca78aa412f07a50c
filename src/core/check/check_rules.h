#pragma once
// The rules of the shop check, one table: each rule's kind ("Fehler" or
// "Hinweis") and its message, and the findings they give, each with the place
// it points to. Messages and places are UTF-8 texts.

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace korvana {

enum class finding_kind { error, hint };

enum class check_rule {
    missing_picture,
    unreadable_picture,
    wrong_picture_size,
    missing_category,
    no_category,
    shared_number,
    no_price,
    not_a_price,
    unclosed_tag,
    dead_link,
    oversized_picture,
    picture_without_product,
    not_published,
    changed_since_published,
};

struct rule_entry {
    check_rule rule;
    finding_kind kind;
    // %1, %2, ... stand for the finding's details, in order.
    std::string_view message;
};

inline constexpr std::array<rule_entry, 14> check_rules{{
    {check_rule::missing_picture, finding_kind::error, "Das Bild fehlt."},
    {check_rule::unreadable_picture, finding_kind::error, "Das Bild ist keine lesbare JPEG-Datei."},
    {check_rule::wrong_picture_size, finding_kind::hint,
     "Das Bild hat %1 x %2 Pixel statt %3 x %4."},
    {check_rule::missing_category, finding_kind::error, "Kategorie %1 gibt es nicht."},
    {check_rule::no_category, finding_kind::error, "Das Produkt hat keine Kategorie."},
    {check_rule::shared_number, finding_kind::error,
     "Die Produktnummer %1 hat auch ein anderes Produkt."},
    {check_rule::no_price, finding_kind::error, "Der Preis fehlt."},
    {check_rule::not_a_price, finding_kind::error, "Der Preis »%1« ist keine Zahl."},
    {check_rule::unclosed_tag, finding_kind::error, "Das Tag %1 wird nicht geschlossen."},
    {check_rule::dead_link, finding_kind::error, "Der Link auf »%1« führt ins Leere."},
    {check_rule::oversized_picture, finding_kind::hint,
     "Die Datei ist %1 KB groß; ein Bild von %2 x %3 Pixel braucht etwa %4 KB."},
    {check_rule::picture_without_product, finding_kind::hint, "Bild ohne Produkt"},
    {check_rule::not_published, finding_kind::hint, "noch nicht veröffentlicht"},
    {check_rule::changed_since_published, finding_kind::hint,
     "seit der letzten Veröffentlichung geändert"},
}};

const rule_entry& rule_of(check_rule rule);
finding_kind kind_of(check_rule rule);
// "Fehler" or "Hinweis".
std::string_view kind_name(finding_kind kind);

// What a finding points to: a product (by its index in the product list), a
// text (by its index in the text table) or a file (its path below the shop
// root, "/" between the parts).
enum class place_kind { product, text, file };

struct finding_place {
    place_kind kind = place_kind::product;
    int index = -1;
    std::string path;
    bool operator==(const finding_place&) const = default;
};

struct finding {
    check_rule rule;
    finding_place place;
    std::string where; // "Produkt 101 »Kerze«", "AGB", "data/img/77.jpg"
    std::string what;
};

// The rule's message with `details` in place of %1, %2, ...
std::string rule_message(check_rule rule, std::initializer_list<std::string_view> details);

// How a place is named; `number` and `name` are code-page texts.
std::string product_place_name(std::string_view number, std::string_view name);

// The size in bytes of a shop picture of `width` x `height` pixels in the
// usual case, and the size from which on a picture file is far larger than
// it should be.
std::uint64_t usual_picture_bytes(std::int64_t width, std::int64_t height);
std::uint64_t oversized_picture_bytes(std::int64_t width, std::int64_t height);

// Errors first, then hints; within each, products in list order, then the
// texts in table order, then files by path; on one place, in rule order.
void sort_findings(std::vector<finding>& findings);

// "2 Fehler, 5 Hinweise", "1 Fehler", "3 Hinweise", "Keine Probleme gefunden."
std::string findings_summary(const std::vector<finding>& findings);
std::size_t count_of(const std::vector<finding>& findings, finding_kind kind);

// The question before publishing a shop with errors ("Der Shop hat 2 Fehler
// (Shop prüfen). Trotzdem veröffentlichen?").
std::string publishing_errors_question(std::size_t errors);

} // namespace korvana
