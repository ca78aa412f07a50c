#pragma once
// The seven shop texts: the welcome text (welcome.js in the data folder) and
// the six pop-up pages in the shop root, each with its working copy in the
// program folder.

#include "store/line_list.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace korvana {

enum class shop_text { welcome, agb, impressum, kontakt, versand, widerruf, wir };
inline constexpr std::size_t shop_text_count = 7;

// One row of the table of the seven texts, the only list of them: the
// unsaved marks, the Texts tab's rows, the loading, the import steps and the
// working copies are built from it. The welcome row has no title and first
// line; its shop file lives in the data folder, the pages' in the shop root.
// `name` is the user's name of the text (UTF-8), `in_sentence` the same
// with its article and `plural` its number, for questions that name it; the
// lines are code-page bytes.
struct text_page {
    shop_text text;
    std::string_view name;
    std::string_view working_copy;
    std::string_view shop_file;
    std::string_view title_line;
    std::string_view first_line;
    std::string_view in_sentence;
    bool plural;
};

// Welcome first, then the six pages in the order of the Texts tab.
// "ß" and "ü" are the Latin-1 bytes 0xDF and 0xFC, as the pages declare.
inline constexpr std::array<text_page, shop_text_count> text_page_table{{
    {shop_text::welcome, "Startseiten-Text", "welcome.dat", "welcome.js", "", "",
     "der Startseiten-Text", false},
    {shop_text::agb, "AGB", "agb.dat", "agb.html", "<title>AGB</title>",
     "<!-- Popup-Fenster AGB, Datei agb.html -->", "die AGB", true},
    {shop_text::impressum, "Impressum", "impressum.dat", "impressum.html",
     "<title>Impressum</title>", "<!-- Popup-Fenster Impressum, Datei impressum.html -->",
     "das Impressum", false},
    {shop_text::kontakt, "Kontaktinfos", "kontakt.dat", "kontakt.html",
     "<title>Kontaktinfos</title>", "<!-- Popup-Fenster Kontaktinfos, Datei kontakt.html -->",
     "die Kontaktinfos", true},
    {shop_text::versand, "Versandkosten", "versand.dat", "versandkosten.html",
     "<title>Versandkosten</title>",
     "<!-- Popup-Fenster Infos zum Versandkosten, Datei versandkosten.html -->",
     "die Versandkosten", true},
    {shop_text::widerruf, "Widerruf", "widerruf.dat", "widerruf.html",
     "<title>Widerrufsrecht</title>",
     "<!-- Popup-Fenster Infos zum Widerrufsrecht, Datei widerruf.html -->", "der Widerruf", false},
    {shop_text::wir, "Wir über uns", "wir.dat", "firma.html",
     "<title>Wir \xFC"
     "ber uns</title>",
     "<!-- Popup-Fenster Wir \xFC"
     "ber uns, Datei firma.html -->",
     "der Text »Wir über uns«", false},
}};

constexpr const text_page& text_page_of(shop_text text) {
    return text_page_table[static_cast<std::size_t>(text)];
}
static_assert([] {
    for (std::size_t i = 0; i < shop_text_count; ++i)
        if (static_cast<std::size_t>(text_page_table[i].text) != i)
            return false;
    return true;
}());

// The page: template lines 1 to 9, the spacer line (a single CR), the memo
// lines, the spacer line and the three closing lines.
line_list text_page_lines(const text_page& page, const std::vector<std::string>& memo_lines);

// The shop root: the data folder's parent folder.
std::string shop_root(const std::string& data_dir);

// Writes the page to shop_root(data_dir) + its shop file, then the memo lines
// to program_dir + its working copy, as one save with its backup set. A
// failure leaves both as they were. Not for the welcome row.
void write_text_page(const text_page& page, const std::string& data_dir,
                     const std::string& program_dir, const std::vector<std::string>& memo_lines);

// The save of one text of the Texts tab: the welcome text's save sequence or
// write_text_page.
void save_shop_text(shop_text text, const std::string& data_dir, const std::string& program_dir,
                    const std::vector<std::string>& memo_lines);

// Cuts the loaded lines of a page down to its body text: everything after the
// lines beginning with "<body>" and before the last run of lines beginning
// with "<div>", without the empty lines at either end. An empty body gives no
// lines. A page without those lines gives a format error naming `file`, and
// the lines stay as they were.
void extract_page_body(line_list& lines, const std::string& file);

} // namespace korvana
