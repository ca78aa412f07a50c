// The backup sets in words, as the restore window lists them.

#include "shop/backup_description.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvana::test {
namespace {

// Every entry counts as replaced and the set as finished, so the descriptions below can differ
// only by kind and file names. The fixed set name is the source of the date in the line test.
backup_set listed_set(std::string kind, const std::vector<std::string>& names) {
    backup_set set{"2026-12-23_21-30-05", std::move(kind), true, set_state::finished, {}};
    for (const std::string& name : names)
        set.entries.push_back({backup_change::replaced, name});
    return set;
}

TEST(backup_set_description, names_what_the_set_holds) {
    struct case_t {
        backup_set set;
        std::string words;
    };
    // Twelve names, two of them working copies below Programm/. The import's description leaves
    // those two out and says 10 Dateien.
    const std::vector<std::string> import_files{
        "data/welcome.js",    "data/products.js", "data/categories.js",   "data/edit.js",
        "agb.html",           "firma.html",       "impressum.html",       "kontakt.html",
        "versandkosten.html", "widerruf.html",    "Programm/welcome.dat", "Programm/agb.dat"};
    // Kind and list are both missing here, and the words then count both files, the working copy
    // included.
    backup_set unlisted = listed_set("", {"data/products.js", "Programm/products.dat"});
    unlisted.listed = false;
    // Pictures are counted by their data/img/ names: three give 3 Bilder, one the singular 1 Bild,
    // none no count. A text set is named after its page file, so one holding only Programm/agb.dat
    // stays plain Text.
    const case_t cases[] = {
        {listed_set("Produkte", {"data/img/1.jpg", "data/img/2.jpg", "data/img/3.jpg",
                                 "data/products.js", "Programm/products.dat"}),
         "Produkte, 3 Bilder"},
        {listed_set("Produkte", {"data/img/1.jpg", "data/products.js"}), "Produkte, 1 Bild"},
        {listed_set("Produkte", {"data/products.js", "Programm/products.dat"}), "Produkte"},
        {listed_set("Kategorien", {"data/categories.js", "Programm/categories.dat"}), "Kategorien"},
        {listed_set("Text", {"agb.html", "Programm/agb.dat"}), "AGB"},
        {listed_set("Text", {"firma.html"}), "Wir über uns"},
        {listed_set("Text", {"data/welcome.js", "Programm/welcome.dat"}), "Startseiten-Text"},
        {listed_set("Text", {"Programm/agb.dat"}), "Text"},
        {listed_set("Import", import_files), "Import: 10 Dateien"},
        {listed_set("Wiederherstellung", {"data/products.js"}), "Wiederherstellung: 1 Datei"},
        {listed_set("", {"data/products.js", "agb.html", "Programm/agb.dat"}),
         "unbekannt: 3 Dateien"},
        {unlisted, "Ohne Liste: 2 Dateien"},
    };
    for (const case_t& c : cases)
        EXPECT_EQ(backup_set_description(c.set), c.words) << c.words;
}

// The set name 2026-12-23_21-30-05 is turned into 23.12.2026 21:30:05, with two spaces before the
// description.
TEST(backup_set_description, a_line_begins_with_the_german_date) {
    EXPECT_EQ(backup_set_line(listed_set("Kategorien", {"data/categories.js"})),
              "23.12.2026 21:30:05  Kategorien");
}

} // namespace
} // namespace korvana::test
