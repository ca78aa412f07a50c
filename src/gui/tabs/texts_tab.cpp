// The Texts tab of the main window: saving the welcome text and the six pages.
#include "main_form.h"
#include "tabs/text_rows.h"

#include "shop/script_files.h"
#include "shop/text_pages.h"
#include "widgets/text_box.h"

#include <QPlainTextEdit>

#include <cstddef>

namespace korvana {
namespace {

const QPlainTextEdit& memo_of(const Tmain_form& form, shop_text text) {
    return *(form.*text_rows[static_cast<std::size_t>(text)].memo);
}

// Writes one text's shop file and working copy from its memo's hard lines
// (the welcome text's lines joined into its one line).
void save_text(const Tmain_form& form, shop_text text) {
    save_shop_text(text, form.data_dir, form.program_dir, text_box_lines(memo_of(form, text)));
}

} // namespace

// Each text box from its working copy, each on its own.
void Tmain_form::load_texts() {
    for (const text_row& row : text_rows)
        load_on_its_own([&] {
            load_text_box(*(this->*row.memo),
                          program_dir + std::string(text_page_of(row.text).working_copy));
        });
}

// Typing marks a text unsaved; its button saves it.
void Tmain_form::connect_texts_tab() {
    for (const text_row& row : text_rows) {
        const content text = content_of(row.text);
        connect(this->*row.memo, &QPlainTextEdit::textChanged, this,
                [this, text] { unsaved.mark(text); });
        connect_save(this->*row.button, row.save, text);
    }
}

void Tmain_form::button_welcomeClick() {
    save_text(*this, shop_text::welcome);
}

void Tmain_form::button_agbClick() {
    save_text(*this, shop_text::agb);
}
void Tmain_form::button_impressumClick() {
    save_text(*this, shop_text::impressum);
}
void Tmain_form::button_kontaktClick() {
    save_text(*this, shop_text::kontakt);
}
void Tmain_form::button_versandClick() {
    save_text(*this, shop_text::versand);
}
void Tmain_form::button_widerrufClick() {
    save_text(*this, shop_text::widerruf);
}
void Tmain_form::button_wirClick() {
    save_text(*this, shop_text::wir);
}

} // namespace korvana
