/*
 * Tests the numbers and texts typed into a dialog and answers with a German warning, or with
 * nothing when the input raises no objection. Both kinds of number go through one search,
 * number_refusal; a number_rule tells it how to read a number from a record line and how to turn
 * it into a comparable key. The lists are read and not changed, so storing stays with the caller.
 * A blank number gets no special treatment in that search, which is why number_is_missing is a
 * separate test.
 */
#include "catalogue/record_checks.h"

#include "catalogue/records.h"
#include "store/codec.h"
#include "store/text_rules.h"

namespace korvana {
namespace {

// How one list's numbers are found and compared, and what its warning says.
struct number_rule {
    std::string (*number_of)(std::string_view record_line);
    std::string (*key_of)(std::string_view number);
    // Start of the warning in UTF-8; it ends in a blank because the typed number follows directly.
    std::string_view taken_head;
};

std::string category_number_in(std::string_view record_line) {
    return split_category_record(record_line).number;
}

std::string product_number_in(std::string_view record_line) {
    return std::string(product_number_of(record_line));
}

const number_rule category_numbers{category_number_in, category_number_key, "Die Kategorienummer "};
const number_rule product_numbers{product_number_in, product_number_key, "Die Produktnummer "};

bool taken_by_another(const number_rule& rule, const line_list& records, const std::string& key,
                      int own) {
    // An `own` of -1 equals no index, so a new record is compared with every entry.
    for (int i = 0; i < records.count(); ++i)
        if (i != own && rule.key_of(rule.number_of(records.get(i))) == key)
            return true;
    return false;
}

std::optional<std::string> number_refusal(const number_rule& rule, const line_list& records,
                                          std::string_view number, int own) {
    const std::string key = rule.key_of(number);
    // Tested before the search, so an entry whose number is already shared can still be edited
    // while it keeps that number. The range test keeps -1 away from get().
    if (own >= 0 && own < records.count() && rule.key_of(rule.number_of(records.get(own))) == key)
        return std::nullopt; // the entry keeps its number
    if (!taken_by_another(rule, records, key, own))
        return std::nullopt;
    return std::string(rule.taken_head) + cp1252_to_utf8(number) + " ist schon vergeben.";
}

} // namespace

bool number_is_missing(std::string_view number) {
    return trim_blanks(number).empty();
}

std::optional<std::string> separator_refusal(std::span<const labelled_text> fields) {
    for (const labelled_text& field : fields)
        if (field.text.find('|') != std::string_view::npos)
            return "Das Zeichen | darf im Feld »" + std::string(field.label) + "« nicht vorkommen.";
    return std::nullopt;
}

std::string category_number_key(std::string_view number) {
    return std::string(trim_blanks(number));
}

std::string product_number_key(std::string_view number) {
    // " A12 " and "a12" give the same key, so one is refused while the other is in the list.
    return fold_case(trim_blanks(number));
}

std::optional<std::string> category_number_refusal(const line_list& categories,
                                                   std::string_view number, int own) {
    return number_refusal(category_numbers, categories, number, own);
}

std::optional<std::string> product_number_refusal(const line_list& products,
                                                  std::string_view number, int own) {
    return number_refusal(product_numbers, products, number, own);
}

std::string_view product_number_of(std::string_view record_line) {
    return record_line.substr(0, record_line.find('|'));
}

} // namespace korvana
