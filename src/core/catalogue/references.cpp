/*
 * Links products to categories through the text of the `cat` field: it counts and moves the
 * products that use a key, finds faulty products and words the questions about them.
 * category_field_of locates the field by offset, and both reading and replacing build on it, so a
 * replacement leaves the rest of the line untouched. find_faulty_products makes two passes, one
 * for missing categories and one for shared numbers, and merges their per-product flags by index.
 * The texts take those results as given, so a fault's index has to be used with the product list
 * it was found in.
 */
#include "catalogue/references.h"

#include "catalogue/key_table.h"
#include "catalogue/record_checks.h"
#include "store/codec.h"
#include "store/text_rules.h"

#include <algorithm>
#include <deque>
#include <unordered_set>

namespace korvana {
namespace {

constexpr std::size_t listed_in_question = 10;

// Where the `cat` field of a record line begins and how long it is; a line
// with fewer than three "|" has no place for it yet (npos).
std::pair<std::size_t, std::size_t> category_field_of(std::string_view line) {
    // In "7|Hut|rot|12|L" the three bars move `start` to 2, 6 and 10; the next bar is at 12, so
    // the result is {10, 2}.
    std::size_t start = 0;
    for (int bar = 0; bar < 3; ++bar) {
        const std::size_t found = line.find('|', start);
        if (found == std::string_view::npos)
            return {std::string_view::npos, 0};
        start = found + 1;
    }
    // With no fourth "|" find gives npos, the largest value, and the minimum makes the field run
    // to the end of the line.
    const std::size_t end = std::min(line.find('|', start), line.size());
    return {start, end - start};
}

// Returns a copy of the record with its category replaced. "7|Hut" has one bar, so two are
// appended and the key follows them: "7|Hut||12" for the key "12".
std::string with_category(std::string_view record, std::string_view key) {
    std::string line(record);
    auto [start, length] = category_field_of(line);
    if (start == std::string_view::npos) {
        // The fields up to `cat` are there but empty, as a split gives them.
        line.append(static_cast<std::size_t>(3 - std::count(line.begin(), line.end(), '|')), '|');
        start = line.size();
        length = 0;
    }
    // The key goes in unchecked; a "|" inside it would shift the fields behind it.
    line.replace(start, length, key);
    return line;
}

// Per product: whether no category line has its key. Only the keys the
// products use are looked for, so a long category list costs little.
std::vector<bool> without_category(const line_list& products,
                                   const list_lines& category_list_lines) {
    std::vector<std::string_view> cats;
    cats.reserve(products.lines().size());
    for (const std::string_view line : products.lines())
        cats.push_back(product_category_of(line));
    // Starts with the distinct keys in use and strikes out those that a category has, so what
    // remains is missing. The search can stop as soon as nothing remains. An empty `cat` is
    // treated like other keys and stays missing unless a list line's key is empty as well.
    std::unordered_set<std::string_view> missing(cats.begin(), cats.end());
    for (int i = 0; i < category_list_lines.count() && !missing.empty(); ++i)
        missing.erase(category_list_lines.key(i));
    std::vector<bool> result(cats.size(), false);
    for (std::size_t i = 0; i < cats.size() && !missing.empty(); ++i)
        result[i] = missing.contains(cats[i]);
    return result;
}

// Per product: whether another product has its number, compared as the
// dialogs compare product numbers. A number that is its own key is viewed
// in its line.
std::vector<bool> with_shared_number(const line_list& products) {
    // A deque, because appending to it leaves its existing strings in place. In a vector, growth
    // would move them and the views in `keys` could dangle.
    std::deque<std::string> changed; // the keys that differ from their numbers
    std::vector<std::string_view> keys;
    keys.reserve(products.lines().size());
    for (const std::string_view line : products.lines()) {
        const std::string_view number = product_number_of(line);
        std::string key = product_number_key(number);
        // One key is pushed per product, in list order, so that the flags can be read by product
        // index.
        keys.push_back(key == number ? number : changed.emplace_back(std::move(key)));
    }
    return key_table(keys).repeated();
}

std::string utf8(std::string_view text) {
    return cp1252_to_utf8(text);
}

std::string counted_products(int users) {
    return users == 1 ? "gehört 1 Produkt" : "gehören " + std::to_string(users) + " Produkte";
}

} // namespace

std::string_view product_category_of(std::string_view record) {
    const auto [start, length] = category_field_of(record);
    // The result points into `record`, so it must not be used after that text changes or goes
    // away.
    return start == std::string_view::npos ? std::string_view() : record.substr(start, length);
}

int count_category_users(const line_list& products, std::string_view key) {
    return static_cast<int>(
        std::count_if(products.lines().begin(), products.lines().end(),
                      [key](std::string_view line) { return product_category_of(line) == key; }));
}

// Has to be asked while the category is still in the list, since its key is read at `index`.
// Another line with the same key keeps the products in a category, so the answer is then 0 however
// many use it.
int products_only_in(const list_lines& category_list_lines, int index, const line_list& products) {
    const std::string_view key = category_list_lines.key(index);
    const int users = count_category_users(products, key);
    for (int i = 0; i < category_list_lines.count() && users > 0; ++i)
        if (i != index && category_list_lines.key(i) == key)
            return 0;
    return users;
}

int move_category_users(line_list& products, std::string_view old_key, std::string_view new_key) {
    int moved = 0;
    for (int i = 0; i < products.count(); ++i) {
        // An empty `old_key` also matches lines too short to have a `cat` field; with_category
        // then adds the bars they lack.
        if (product_category_of(products.get(i)) != old_key)
            continue;
        products.put(i, with_category(products.get(i), new_key));
        ++moved;
    }
    return moved;
}

std::vector<faulty_product> find_faulty_products(const line_list& products,
                                                 const list_lines& category_list_lines) {
    const std::vector<bool> missing = without_category(products, category_list_lines);
    const std::vector<bool> shared = with_shared_number(products);
    std::vector<faulty_product> faults;
    // Both vectors are indexed by product, and walking them in step yields the faults in list
    // order.
    for (std::size_t i = 0; i < missing.size(); ++i)
        if (missing[i] || shared[i])
            faults.push_back({static_cast<int>(i), missing[i], shared[i]});
    return faults;
}

// Gives an empty text when neither fault is set; `between` appears when both are.
std::string fault_text(const product_record& product, const faulty_product& fault,
                       std::string_view between) {
    std::string text;
    if (fault.missing_category)
        text = product.cat.empty() ? "Das Produkt hat keine Kategorie."
                                   : "Die Kategorie " + utf8(product.cat) + " gibt es nicht.";
    // Stands after the category sentence because a non-empty `text` is the sign that a separator
    // is needed.
    if (fault.duplicate_number) {
        if (!text.empty())
            text += between;
        text += "Die Produktnummer " + utf8(product.number) + " hat auch ein anderes Produkt.";
    }
    return text;
}

std::string faulty_products_question(const line_list& products,
                                     const std::vector<faulty_product>& faults) {
    // Lines are separated by a bare "\r". With 12 faults, ten are listed and the last line reads
    // "und 2 weitere".
    std::string question = "Diese Produkte haben einen Fehler:\r";
    for (std::size_t i = 0; i < std::min(faults.size(), listed_in_question); ++i) {
        // The product is fetched by the index stored in the fault, so the list must not have been
        // reordered or shortened since the faults were found.
        const product_record product = split_product_record(products.get(faults[i].index));
        question += "\r- " + utf8(product.number) + " " + utf8(product.name) + ": " +
                    fault_text(product, faults[i], " ");
    }
    if (faults.size() > listed_in_question)
        question += "\rund " + std::to_string(faults.size() - listed_in_question) + " weitere";
    return question + "\r\rTrotzdem speichern?";
}

std::string category_delete_question(const category_record& category, int users) {
    // The verb changes with the count, so counted_products supplies it together with the number,
    // and the next sentence makes the same choice between one and several.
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
