/*
 * Looks up check rules in the check_rules table and turns findings into sorted lists, counts and
 * German texts. Kind and message both come through rule_of, so sorting, counting and message
 * building follow that one table. The picture sizes are plain arithmetic and touch no file.
 */
#include "check/check_rules.h"

#include "store/codec.h"

#include <algorithm>
#include <tuple>

namespace korvana {

const rule_entry& rule_of(check_rule rule) {
    return check_rules[static_cast<std::size_t>(rule)];
}

// rule_of indexes the table by the rule's number without a search, so an entry out of enum order
// would give another rule's kind and message; this stops the build instead.
static_assert([] {
    for (std::size_t i = 0; i < check_rules.size(); ++i)
        if (static_cast<std::size_t>(check_rules[i].rule) != i)
            return false;
    return true;
}());

finding_kind kind_of(check_rule rule) {
    return rule_of(rule).kind;
}

std::string_view kind_name(finding_kind kind) {
    return kind == finding_kind::error ? "Fehler" : "Hinweis";
}

// A placeholder is one digit, 1 to 9. One with no matching detail stays in the text as written,
// and inserted details are not searched again, so a "%1" inside a link is kept.
std::string rule_message(check_rule rule, std::initializer_list<std::string_view> details) {
    const std::string_view message = rule_of(rule).message;
    std::string text;
    for (std::size_t i = 0; i < message.size(); ++i) {
        const char next = i + 1 < message.size() ? message[i + 1] : '\0';
        const auto detail = static_cast<std::size_t>(next - '1');
        if (message[i] == '%' && next >= '1' && next <= '9' && detail < details.size()) {
            text += *(details.begin() + detail);
            ++i;
        } else {
            text += message[i];
        }
    }
    return text;
}

std::string product_place_name(std::string_view number, std::string_view name) {
    return "Produkt " + cp1252_to_utf8(number) + " »" + cp1252_to_utf8(name) + "«";
}

// A 600 x 400 picture gives 240000 * 2 / 5 + 2048 = 98048 bytes. A negative product counts as 0,
// which leaves 2048.
std::uint64_t usual_picture_bytes(std::int64_t width, std::int64_t height) {
    // Quality 90 with the colours sampled 2 x 2 gives about 0.4 bytes a pixel
    // for a photograph, and the headers about 2 KB.
    return static_cast<std::uint64_t>(std::max<std::int64_t>(width * height, 0)) * 2 / 5 + 2048;
}

std::uint64_t oversized_picture_bytes(std::int64_t width, std::int64_t height) {
    return 4 * usual_picture_bytes(width, height);
}

void sort_findings(std::vector<finding>& findings) {
    const auto key = [](const finding& f) {
        return std::tuple(kind_of(f.rule), f.place.kind, f.place.index,
                          std::string_view(f.place.path), f.rule);
    };
    // Stable, because several findings can share a key, such as two dead links in one text; they
    // keep the order in which they were added.
    std::stable_sort(findings.begin(), findings.end(),
                     [&key](const finding& a, const finding& b) { return key(a) < key(b); });
}

std::size_t count_of(const std::vector<finding>& findings, finding_kind kind) {
    return static_cast<std::size_t>(
        std::count_if(findings.begin(), findings.end(),
                      [kind](const finding& f) { return kind_of(f.rule) == kind; }));
}

std::string findings_summary(const std::vector<finding>& findings) {
    const std::size_t errors = count_of(findings, finding_kind::error);
    const std::size_t hints = count_of(findings, finding_kind::hint);
    if (errors == 0 && hints == 0)
        return "Keine Probleme gefunden.";
    std::string text;
    if (errors > 0)
        text = std::to_string(errors) + " Fehler";
    // "Fehler" is the same in the plural, so only the hints need two forms.
    if (hints > 0)
        text += (text.empty() ? "" : ", ") + std::to_string(hints) +
                (hints == 1 ? " Hinweis" : " Hinweise");
    return text;
}

std::string publishing_errors_question(std::size_t errors) {
    return "Der Shop hat " + std::to_string(errors) +
           " Fehler (Shop prüfen). Trotzdem veröffentlichen?";
}

} // namespace korvana
