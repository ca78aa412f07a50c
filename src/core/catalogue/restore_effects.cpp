/*
 * Builds the German sentences that warn what a restore would undo, working only from the backup
 * sets and the working copies. restore_effects finds the chosen set by its folder name, then asks
 * two helpers in turn: one counts the later sets that touch the same files, the other builds the
 * product and category lists as they would stand after the restore and compares their missing
 * references with today's. An unknown set gives no sentences, and an unreadable list drops the
 * reference sentences but keeps the one about later saves.
 */
#include "catalogue/restore_effects.h"

#include "catalogue/list_lines.h"
#include "catalogue/records.h"
#include "shop/script_files.h"
#include "shop/text_pages.h"
#include "store/backup_restore.h"
#include "store/codec.h"
#include "store/error.h"
#include "store/files.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

namespace korvana {
namespace {

// The limit on category sentences; categories beyond it are summed up in one further sentence.
constexpr std::size_t shown_categories = 5;

std::string_view file_part(std::string_view name) {
    const std::size_t slash = name.rfind('/');
    return slash == name.npos ? name : name.substr(slash + 1);
}

// "die Produkte" with its number, from the set's kind and files.
struct subject {
    std::string words;
    bool plural;
};

subject subject_of(const backup_set& set) {
    if (set.listed && set.kind == product_script.save_name)
        return {"die Produkte", true};
    if (set.listed && set.kind == category_script.save_name)
        return {"die Kategorien", true};
    // file_part drops the folders, so a program file sharing a shop file's name would pass for a
    // page; the prefix test keeps those entries out. The first entry that matches names the whole
    // set.
    if (set.listed && set.kind == "Text")
        for (const backup_entry& entry : set.entries)
            for (const text_page& page : text_page_table)
                if (!entry.name.starts_with(std::string(program_part_name) + "/") &&
                    file_part(entry.name) == page.shop_file)
                    return {std::string(page.in_sentence), page.plural};
    return {"Dateien dieser Sicherung", true};
}

std::optional<std::string> later_saves_sentence(const std::vector<backup_set>& newer,
                                                const backup_set& chosen) {
    std::set<std::string> names;
    for (const backup_entry& entry : chosen.entries)
        names.insert(entry.name);
    // A later set counts once however many files it shares with the chosen one: with two later
    // sets, one sharing three files and one sharing none, the count is 1 and the text says
    // "einmal".
    const auto touches = [&](const backup_set& set) {
        return std::any_of(set.entries.begin(), set.entries.end(),
                           [&](const backup_entry& e) { return names.contains(e.name); });
    };
    const auto later = std::count_if(newer.begin(), newer.end(), touches);
    if (later == 0)
        return std::nullopt;
    const subject s = subject_of(chosen);
    const std::string times = later == 1 ? "einmal" : std::to_string(later) + "-mal";
    return std::string(s.plural ? "Danach wurden " : "Danach wurde ") + s.words + " noch " + times +
           " gespeichert; diese Änderungen gehen verloren.";
}

// The records of a working copy; none for a missing file, nothing for one
// that cannot be read.
std::optional<line_list> current_records(const std::string& path) {
    if (!file_exists(path))
        return line_list();
    try {
        return load_record_lines(path);
    } catch (const error&) {
        // The caller takes this as unknown and gives no reference sentences, unlike an empty list,
        // which is still compared.
        return std::nullopt;
    }
}

// A working copy as it stands after the restore: the set's copy for a file
// it holds, none for one its save created, else the current one; nothing
// when a file cannot be read.
std::optional<line_list> records_after(const backup_places& places, const backup_set& set,
                                       const std::string& folder, std::string_view working_copy,
                                       bool& from_set) {
    // Entry names use "/", so the comparison does too; the separators change only when the path is
    // built.
    const std::string name = std::string(program_part_name) + "/" + std::string(working_copy);
    std::string path = places.program_dir + std::string(working_copy);
    from_set = false;
    for (const backup_entry& entry : set.entries)
        if (entry.name == name) {
            // Set for a created file as well, since taking it away also changes the list.
            from_set = true;
            if (entry.change == backup_change::created)
                return line_list();
            path = folder + with_native_separators(name);
        }
    return current_records(path);
}

// Per category key that no category has: how many products use it.
std::map<std::string, int> missing_categories(const line_list& categories,
                                              const line_list& products) {
    const list_lines lines = category_list_lines(categories);
    std::map<std::string, int> missing;
    for (const std::string_view record : products.lines()) {
        const std::string cat = split_product_record(record).cat;
        if (find_category_line(cat, lines) < 0)
            ++missing[cat];
    }
    return missing;
}

std::vector<std::string> broken_reference_sentences(const backup_places& places,
                                                    const backup_set& set) {
    const std::string folder = backup_root(places.program_dir) + set.folder_name + native_separator;
    bool categories_restored = false;
    bool products_restored = false;
    const auto categories =
        records_after(places, set, folder, category_script.working_copy, categories_restored);
    const auto products =
        records_after(places, set, folder, product_script.working_copy, products_restored);
    const auto categories_now =
        current_records(places.program_dir + std::string(category_script.working_copy));
    const auto products_now =
        current_records(places.program_dir + std::string(product_script.working_copy));
    // Without either list in the set the references cannot change, and with one list unreadable no
    // comparison holds.
    if (!(categories_restored || products_restored) || !categories || !products ||
        !categories_now || !products_now)
        return {};

    const std::map<std::string, int> before = missing_categories(*categories_now, *products_now);
    std::vector<std::string> sentences;
    std::size_t more = 0;
    // The map runs by key as text, so "10" comes before "6"; that order decides which categories
    // get a sentence of their own.
    for (const auto& [key, users] : missing_categories(*categories, *products)) {
        const auto was = before.find(key);
        // The count, not the key alone, decides: with 2 products on missing category 6 today, 4
        // after the restore are reported as 4, while 2 or fewer are passed over.
        if (was != before.end() && was->second >= users)
            continue;
        if (sentences.size() == shown_categories) {
            ++more;
            continue;
        }
        sentences.push_back(
            std::to_string(users) + (users == 1 ? " Produkt verweist" : " Produkte verweisen") +
            " danach auf die Kategorie " + cp1252_to_utf8(key) + ", die es nicht mehr gibt.");
    }
    // This counts categories, not products: seven reported categories give five sentences and then
    // one about 2 others.
    if (more > 0)
        sentences.push_back(
            "Weitere Produkte verweisen auf " + std::to_string(more) +
            (more == 1 ? " andere fehlende Kategorie." : " andere fehlende Kategorien."));
    return sentences;
}

} // namespace

std::vector<std::string> restore_effects(const backup_places& places,
                                         const std::string& folder_name) {
    const std::vector<backup_set> sets = read_backup_sets(places.program_dir);
    const auto chosen = std::find_if(sets.begin(), sets.end(), [&](const backup_set& set) {
        return set.folder_name == folder_name;
    });
    if (chosen == sets.end())
        return {};
    std::vector<std::string> sentences;
    // The sets before the chosen one are passed as the newer ones, which relies on
    // read_backup_sets listing the newest first.
    if (auto later = later_saves_sentence({sets.begin(), chosen}, *chosen))
        sentences.push_back(std::move(*later));
    for (std::string& sentence : broken_reference_sentences(places, *chosen))
        sentences.push_back(std::move(sentence));
    return sentences;
}

} // namespace korvana
