/*
 * Ties product record lines to category lines by key: it counts and moves the products of a
 * category, finds products with an unknown category or a shared number, and words the German
 * questions about them. The category field is read and rewritten in the raw line through
 * category_field_of, without splitting the whole record. Faults carry an index into the product
 * list they were found in, so faulty_products_question needs that same list, unchanged. Record
 * texts are in code page 1252 and go through utf8 before they join a message.
 */
#include "catalogue/references.h"

#include "catalogue/record_checks.h"
#include "store/codec.h"
#include "store/text_rules.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace korvana {
namespace {

constexpr std::size_t listed_in_question = 10;

// Where the `cat` field of a record line begins and how long it is; a line
// with fewer than three "|" has no place for it yet (npos).
std::pair<std::size_t, std::size_t> category_field_of(std::string_view line) {
    // Each pass leaves start just behind a bar, so after three it stands on the fourth field: in
    // "12|Hose|Text|7|M" start is 13 and the length 1.
    std::size_t start = 0;
    for (int bar = 0; bar < 3; ++bar) {
        const std::size_t found = line.find('|', start);
        if (found == std::string_view::npos)
            return {std::string_view::npos, 0};
        start = found + 1;
    }
    // When no bar follows, find gives npos, the largest value, so min picks the line's end and the
    // field runs up to it.
    const std::size_t end = std::min(line.find('|', start), line.size());
    return {start, end - start};
}

// A line too short for the field and a line with an empty field both give an empty text, so an
// empty key matches either. The result points into the line and must not be used after the line
// changes.
std::string_view category_of(std::string_view line) {
    const auto [start, length] = category_field_of(line);
    return start == std::string_view::npos ? std::string_view() : line.substr(start, length);
}

void set_category(std::string& line, std::string_view key) {
    auto [start, length] = category_field_of(line);
    if (start == std::string_view::npos) {
        // The fields up to `cat` are there but empty, as a split gives them.
        line.append(static_cast<std::size_t>(3 - std::count(line.begin(), line.end(), '|')), '|');
        // Taken only after the bars are appended: "12|Hose" has become "12|Hose||", and the key
        // goes in at its end, position 9.
        start = line.size();
        length = 0;
    }
    line.replace(start, length, key);
}

std::string utf8(std::string_view text) {
    return cp1252_to_utf8(text);
}

// The questions below choose their pronoun by the same test for one, so verb and pronoun agree; 0
// takes the plural.
std::string counted_products(int users) {
    return users == 1 ? "gehört 1 Produkt" : "gehören " + std::to_string(users) + " Produkte";
}

} // namespace

int count_category_users(const line_list& products, std::string_view key) {
    return static_cast<int>(
        std::count_if(products.lines().begin(), products.lines().end(),
                      [key](const std::string& line) { return category_of(line) == key; }));
}

int products_only_in(const std::vector<std::string>& category_list_lines, int index,
                     const line_list& products) {
    // at() throws for an index outside the list, a negative one included, because the cast makes
    // it huge.
    const std::string key =
        category_key_of(category_list_lines.at(static_cast<std::size_t>(index)));
    // If another line has the same key, the products keep a category without this one, so none
    // depends on it alone.
    for (std::size_t i = 0; i < category_list_lines.size(); ++i)
        if (static_cast<int>(i) != index && category_key_of(category_list_lines[i]) == key)
            return 0;
    return count_category_users(products, key);
}

// An empty old_key also takes lines that have no category field yet; set_category then adds their
// bars.
int move_category_users(line_list& products, std::string_view old_key, std::string_view new_key) {
    int moved = 0;
    for (std::string& line : products.lines()) {
        if (category_of(line) != old_key)
            continue;
        set_category(line, new_key);
        ++moved;
    }
    return moved;
}

// Only the keys the products use are looked for among the categories, so a
// long category list with few products costs little.
std::vector<faulty_product>
find_faulty_products(const line_list& products,
                     const std::vector<std::string>& category_list_lines) {
    // Starts with the keys in use and strikes out those a category line has, so what is left is
    // missing. The empty key of a product without a category stays in the set unless some category
    // line has an empty key too.
    std::unordered_set<std::string_view> missing;
    for (const std::string& line : products.lines())
        missing.insert(category_of(line));
    for (auto line = category_list_lines.begin();
         line != category_list_lines.end() && !missing.empty(); ++line)
        missing.erase(category_key_of(*line));

    // Kept by product index, so the last loop can look up each count without building the key
    // again.
    std::vector<std::string> numbers;
    numbers.reserve(products.lines().size());
    std::unordered_map<std::string, int> uses;
    for (const std::string& line : products.lines())
        ++uses[numbers.emplace_back(product_number_key(product_number_of(line)))];

    std::vector<faulty_product> faults;
    for (int i = 0; i < products.count(); ++i) {
        // Every holder of a shared number is marked, not only the later ones: of the numbers 5, 6,
        // 5 the first and the third become faults.
        const faulty_product fault{i, missing.contains(category_of(products.get(i))),
                                   uses.at(numbers[static_cast<std::size_t>(i)]) > 1};
        if (fault.missing_category || fault.duplicate_number)
            faults.push_back(fault);
    }
    return faults;
}

std::string fault_text(const product_record& product, const faulty_product& fault,
                       std::string_view between) {
    std::string text;
    if (fault.missing_category)
        text = product.cat.empty() ? "Das Produkt hat keine Kategorie."
                                   : "Die Kategorie " + utf8(product.cat) + " gibt es nicht.";
    if (fault.duplicate_number) {
        if (!text.empty())
            text += between;
        text += "Die Produktnummer " + utf8(product.number) + " hat auch ein anderes Produkt.";
    }
    return text;
}

std::string faulty_products_question(const line_list& products,
                                     const std::vector<faulty_product>& faults) {
    std::string question = "Diese Produkte haben einen Fehler:\r";
    for (std::size_t i = 0; i < std::min(faults.size(), listed_in_question); ++i) {
        const product_record product = split_product_record(products.get(faults[i].index));
        question += "\r- " + utf8(product.number) + " " + utf8(product.name) + ": " +
                    fault_text(product, faults[i], " ");
    }
    // With 12 faults, ten are listed and this line reads "und 2 weitere".
    if (faults.size() > listed_in_question)
        question += "\rund " + std::to_string(faults.size() - listed_in_question) + " weitere";
    return question + "\r\rTrotzdem speichern?";
}

std::string category_delete_question(const category_record& category, int users) {
    return "Zur Kategorie " + utf8(category.number) + " (" + utf8(category.name) + ") " +
           counted_products(users) + ". " + (users == 1 ? "Es erscheint" : "Sie erscheinen") +
           " danach im Shop in keiner Kategorie. Trotzdem löschen?";
}

std::string category_renumber_question(std::string_view old_number, std::string_view new_number,
                                       int users) {
    return "Zur Kategorie " + utf8(old_number) + " " + counted_products(users) + ". " +
           (users == 1 ? "Soll es" : "Sollen sie") + " mit zur neuen Nummer " + utf8(new_number) +
           " wechseln?";
}

} // namespace korvana
