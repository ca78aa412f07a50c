// The Texts tab of the main window: saving the welcome text and the six pages.
#include "main_form.h"
#include "tabs/text_rows.h"

#include "platform/platform.h"
#include "shop/script_files.h"
#include "shop/shop_file_check.h"
#include "shop/text_pages.h"
#include "store/files.h"
#include "unloaded_lists.h"
#include "widgets/text_box.h"

#include <QPlainTextEdit>

#include <cstddef>
#include <optional>

namespace korvana {
namespace {

const QPlainTextEdit& memo_of(const Tmain_form& form, shop_text text) {
    return *(form.*text_rows[static_cast<std::size_t>(text)].memo);
}

} // namespace

// Writes one text's shop file and working copy from its memo's hard lines
// (the welcome text's lines joined into its one line), unless the user keeps
// the rest of a working copy cut by a NUL, or its shop file changed outside
// and is to stay.
bool Tmain_form::save_text(shop_text text) {
    if (!may_save_cut(content_of(text)) || !may_overwrite(shop_file_path(text, data_dir)))
        return false;
    save_shop_text(text, data_dir, program_dir, text_box_lines(memo_of(*this, text)));
    return true;
}

// Each text box from its working copy, each on its own.
void Tmain_form::load_texts() {
    for (const text_row& row : text_rows)
        load_on_its_own([&] {
            const std::string_view name = text_page_of(row.text).working_copy;
            const std::string path = program_dir + std::string(name);
            load_text_box(*(this->*row.memo), path);
            if (const std::optional<nul_cut> cut = find_nul_cut(read_file(path))) {
                unloaded.set_cut(content_of(row.text), *cut);
                ui.error_box(this, nul_cut_message(name, *cut));
            }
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

bool Tmain_form::button_welcomeClick() {
    return save_text(shop_text::welcome);
}

bool Tmain_form::button_agbClick() {
    return save_text(shop_text::agb);
}
bool Tmain_form::button_impressumClick() {
    return save_text(shop_text::impressum);
}
bool Tmain_form::button_kontaktClick() {
    return save_text(shop_text::kontakt);
}
bool Tmain_form::button_versandClick() {
    return save_text(shop_text::versand);
}
bool Tmain_form::button_widerrufClick() {
    return save_text(shop_text::widerruf);
}
bool Tmain_form::button_wirClick() {
    return save_text(shop_text::wir);
}

} // namespace korvana
