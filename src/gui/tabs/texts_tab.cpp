// The Texts tab of the main window: saving the welcome text and the six pages.
#include "main_form.h"

#include "widgets/text_box.h"
#include "shop/script_files.h"
#include "shop/text_pages.h"

#include <array>
#include <cstddef>

namespace korvana {
namespace {

// The memo of each text, in the order of shop_text (the page table's order).
constexpr std::array<QPlainTextEdit * Tmain_form::*, 7> memos{
    &Tmain_form::memo_welcome, &Tmain_form::memo_agb,     &Tmain_form::memo_impressum,
    &Tmain_form::memo_kontakt, &Tmain_form::memo_versand, &Tmain_form::memo_widerruf,
    &Tmain_form::memo_wir,
};

const QPlainTextEdit& memo_of(const Tmain_form& form, shop_text text) {
    return *(form.*memos[static_cast<std::size_t>(text)]);
}

// Writes one text page and its working copy from its memo's hard lines.
void save_page(const Tmain_form& form, shop_text text) {
    write_text_page(text_page_of(text), form.data_dir, form.program_dir,
                    text_box_lines(memo_of(form, text)));
}

} // namespace

// welcome.js into the data folder, then welcome.dat: the memo's lines joined
// into the one welcome text.
void Tmain_form::button_welcomeClick() {
    save_welcome_text(data_dir, program_dir, text_box_lines(*memo_welcome));
}

void Tmain_form::button_agbClick() {
    save_page(*this, shop_text::agb);
}
void Tmain_form::button_impressumClick() {
    save_page(*this, shop_text::impressum);
}
void Tmain_form::button_kontaktClick() {
    save_page(*this, shop_text::kontakt);
}
void Tmain_form::button_versandClick() {
    save_page(*this, shop_text::versand);
}
void Tmain_form::button_widerrufClick() {
    save_page(*this, shop_text::widerruf);
}
void Tmain_form::button_wirClick() {
    save_page(*this, shop_text::wir);
}

} // namespace korvana
