#pragma once
// The Texts tab's seven rows, one for each text of the text table and in its
// order: the controls and the save handler of each. Everything the window
// does for all texts (building the tab, naming the controls, loading, the
// unsaved marks, the save buttons) goes through these rows.

#include "main_form.h"
#include "shop/text_pages.h"

#include <array>
#include <cstddef>

namespace korvana {

struct text_row {
    shop_text text;
    const char* caption;    // of the inner tab
    const char* label_text; // beside the text box
    QWidget* Tmain_form::*page;
    QLabel* Tmain_form::*label;
    QLabel* Tmain_form::*label_html;
    QFrame* Tmain_form::*bevel;
    QPlainTextEdit* Tmain_form::*memo;
    QPushButton* Tmain_form::*button;
    bool (Tmain_form::*save)();
};

#define KORVANA_TEXT_ROW(name, caption, label)                                                     \
    text_row {                                                                                     \
        shop_text::name, caption, label, &Tmain_form::pagetext_##name,                             \
            &Tmain_form::label_pagetext_##name, &Tmain_form::label_pagetext_##name##_html,         \
            &Tmain_form::bevel_pagetext_##name, &Tmain_form::memo_##name,                          \
            &Tmain_form::button_##name, &Tmain_form::button_##name##Click                          \
    }

inline constexpr std::array<text_row, shop_text_count> text_rows{{
    KORVANA_TEXT_ROW(welcome, "Startseite", "Startseiten-Text:"),
    KORVANA_TEXT_ROW(agb, "AGB", "AGB-Text:"),
    KORVANA_TEXT_ROW(impressum, "Impressum", "Impressums-Text:"),
    KORVANA_TEXT_ROW(kontakt, "Kontaktinfos", "Kontaktinfos:"),
    KORVANA_TEXT_ROW(versand, "Versandkosten", "Versandkosten:"),
    KORVANA_TEXT_ROW(widerruf, "Widerruf", "Widerrufs-Text:"),
    KORVANA_TEXT_ROW(wir, "Wir über uns", "Wir über uns:"),
}};

#undef KORVANA_TEXT_ROW

static_assert([] {
    for (std::size_t i = 0; i < shop_text_count; ++i)
        if (text_rows[i].text != text_page_table[i].text)
            return false;
    return true;
}());

// The unsaved-changes content of a text: the same position.
constexpr content content_of(shop_text text) {
    return static_cast<content>(static_cast<std::size_t>(text));
}
static_assert(text_content_count == shop_text_count &&
              content_of(shop_text::welcome) == content::welcome &&
              content_of(shop_text::agb) == content::agb &&
              content_of(shop_text::impressum) == content::impressum &&
              content_of(shop_text::kontakt) == content::kontakt &&
              content_of(shop_text::versand) == content::versand &&
              content_of(shop_text::widerruf) == content::widerruf &&
              content_of(shop_text::wir) == content::wir);

} // namespace korvana
