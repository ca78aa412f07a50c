// The Start tab's "Shop prüfen": the check window over what the program holds
// now, the way from a finding to the product or text it names, and the
// question before publishing a shop with errors.
#include "main_form.h"

#include "check/shop_check.h"
#include "dialogs/check_window.h"
#include "platform/platform.h"
#include "publish/publish_settings.h"
#include "shop/data_folder.h"
#include "shop/program_files.h"
#include "store/codec.h"
#include "tabs/text_rows.h"
#include "widgets/list_box_view.h"
#include "widgets/multi_row_tabs.h"
#include "widgets/text_box.h"

#include <QApplication>
#include <QKeySequence>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTabWidget>

namespace korvana {
namespace {

// The window's first line: what is checked.
std::string check_note(const unsaved_changes& unsaved) {
    // With nothing unsaved the note can say so outright. Otherwise each entry of which() is named
    // in the brackets, joined by commas in the order it comes.
    if (!unsaved.any())
        return "Geprüft wird der Shop, wie er im Programm steht; alles ist gespeichert.";
    QStringList names;
    for (content c : unsaved.which())
        names << unsaved_changes::name_of(c);
    return "Geprüft wird der Shop, wie er im Programm steht, mit den noch nicht gespeicherten "
           "Änderungen (" +
           names.join(QStringLiteral(", ")).toStdString() + ").";
}

// The wait cursor while the publish's check runs.
struct wait_cursor {
    // Qt keeps override cursors on a stack, so each set needs exactly one restore. The destructor
    // does it on every way out of the block, an exception included, and copying is deleted because
    // a copy would restore a second time.
    wait_cursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~wait_cursor() { QApplication::restoreOverrideCursor(); }
    wait_cursor(const wait_cursor&) = delete;
    wait_cursor& operator=(const wait_cursor&) = delete;
};

} // namespace

// Ctrl+K goes through the button's click() and not straight to the handler, so the key does
// nothing while the button is disabled. The button must exist before this runs.
void Tmain_form::connect_start_check() {
    connect_click(button_start_check, &Tmain_form::button_start_checkClick);
    auto* check_key = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_K), this);
    connect(check_key, &QShortcut::activated, button_start_check, &QPushButton::click);
}

// The lists and texts as they are in the program, unsaved changes included.
check_input Tmain_form::check_input_now(bool with_manifest) {
    check_input input;
    input.products = product_lines;
    // The category keys come from the entries of the list box, while the products are taken from
    // their record lines.
    const list_lines& categories = listbox_categories->entries();
    for (int i = 0; i < categories.count(); ++i)
        input.category_keys.emplace_back(categories.key(i));
    // text_rows stands in the order of shop_text, so t picks the text box and the slot in
    // input.texts alike. Every line gets its own line end, the last one too.
    for (std::size_t t = 0; t < shop_text_count; ++t) {
        std::string text;
        for (const std::string& line : text_box_lines(*(this->*text_rows[t].memo)))
            text += line + "\n";
        input.texts[t] = std::move(text);
    }
    for (const waiting_picture& picture : product_pictures.pictures())
        input.waiting_pictures.push_back(picture.number);
    input.data_dir = data_dir;
    input.image_width = image_width;
    input.image_height = image_height;
    input.program_dir = program_dir;
    const publish_settings publish = read_publish_settings(settings);
    // The manifest is read only if the caller asks for it and the publish settings give no
    // warning, as the target is built from them. In the other cases input.manifest keeps its
    // initial value.
    if (with_manifest && publish_settings_warning(publish).empty())
        input.manifest =
            read_publish_manifest(program_dir + std::string(publish_manifest_name),
                                  publish_target(publish.user, publish.host, publish.port,
                                                 cp1252_to_utf8(publish.folder)));
    return input;
}

void Tmain_form::button_start_checkClick() {
    if (data_dir.empty()) {
        ui.warning(this, std::string(no_data_folder_warning));
        return;
    }
    // The window is made at the first check and kept in the member for the later ones.
    if (!check_window)
        check_window = new Tcheck_window(ui, this);
    // The input is handed over as a function, so the lists and texts are gathered when the window
    // calls it. The note is worked out once, before the window is shown.
    const std::optional<finding_place> chosen =
        check_window->show_check(check_note(unsaved), [this] { return check_input_now(true); });
    if (chosen)
        open_finding(*chosen);
}

// A product opens for editing on its tab; a text's page is shown.
void Tmain_form::open_finding(const finding_place& place) {
    if (place.kind == place_kind::product && place.index < product_lines.count()) {
        {
            // Signals are blocked for the page change alone, so no handler of pagecontrol runs for
            // it. That is why set_caption_for_tab is called by hand afterwards.
            const QSignalBlocker quiet(pagecontrol);
            pagecontrol->setCurrentWidget(page_products);
        }
        set_caption_for_tab();
        listbox_products->select(place.index);
        enable_product_buttons();
        listbox_products->setFocus();
        button_products_editClick();
    } else if (place.kind == place_kind::text && place.index >= 0 &&
               place.index < static_cast<int>(shop_text_count)) {
        {
            const QSignalBlocker quiet(pagecontrol);
            pagecontrol->setCurrentWidget(page_texts);
        }
        set_caption_for_tab();
        // The inner tabs were added in the order of text_rows, so one index serves for the tab and
        // for the row whose text box gets the focus.
        pagecontrol_texts->setCurrentIndex(place.index);
        (this->*text_rows[static_cast<std::size_t>(place.index)].memo)
            ->setFocus(Qt::OtherFocusReason);
    }
}

// Before anything is sent: errors the check finds and unsaved changes are
// named in one question.
bool Tmain_form::may_publish() {
    std::size_t errors = 0;
    {
        // The block ends before any question is asked, so the wait cursor is gone by the time a
        // dialog appears.
        const wait_cursor waiting;
        check_progress progress;
        file_hashes hashes;
        // Findings of other kinds don't count here, and the check runs without the manifest.
        errors = count_of(check_shop(check_input_now(false), progress, hashes).findings,
                          finding_kind::error);
    }
    // Without errors or unsaved changes the publish goes ahead unasked; unsaved changes alone
    // bring up their own question.
    if (errors == 0)
        return !unsaved.any() || ui.confirm(this, unsaved.publishing_question().toStdString());
    std::string question = publishing_errors_question(errors);
    // The error question is cut before " Trotzdem", so that the joined text asks only once, at the
    // end of the unsaved part. If the word isn't found, find returns npos and substr keeps the
    // whole question.
    if (unsaved.any())
        question = question.substr(0, question.find(" Trotzdem")) + "\r" +
                   unsaved.publishing_question().toStdString();
    return ui.confirm(this, question);
}

} // namespace korvana
