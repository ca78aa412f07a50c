/*
 * Builds the category dialog and writes its two fields into the opener's record list and list box.
 * The opener calls write_into and open_for before showing it; the visible action button then
 * decides between replacing the selected entry and appending a new one. Both actions take the same
 * path: read_fields checks and formats the input, lists supplies the targets, and finish closes
 * the dialog.
 */
#include "catalogue/categorie_form.h"

#include "app/guard.h"
#include "app/platform.h"
#include "app/widget_text.h"
#include "catalogue/record_pair.h"
#include "store/error.h"
#include "store/records.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>

#include <limits>

namespace korvana {

Tcategorie_form::Tcategorie_form(platform& ui, QWidget* parent) : QDialog(parent), ui_(ui) {
    set_up_fixed_dialog(*this, QStringLiteral("Korvana - Kategorie xxx"), 292, 141);

    label_number = new QLabel(QStringLiteral("Kategorie-Nummer:"), this);
    label_number->setGeometry(12, 16, 126, 22);
    edit_number = new_edit_field(this);
    edit_number->setGeometry(142, 16, 138, 22);
    name_field(*label_number, *edit_number, Qt::Key_K);

    label_name = new QLabel(QStringLiteral("Name:"), this);
    label_name->setGeometry(12, 48, 126, 22);
    edit_name = new_edit_field(this);
    edit_name->setGeometry(142, 48, 138, 22);
    name_field(*label_name, *edit_name, Qt::Key_N);

    // The two action buttons share one place; an opening shows one of them.
    button_edit = new QPushButton(QStringLiteral("Kategorie editieren"), this);
    button_new = new QPushButton(QStringLiteral("Kategorie erstellen"), this);
    // Both buttons get the same rectangle and start hidden, so open_for has to run before there is
    // an action to click.
    for (QPushButton* button : {button_edit, button_new}) {
        button->setGeometry(142, 98, 138, 30);
        button->hide();
    }

    setTabOrder(edit_number, edit_name);
    setTabOrder(edit_name, button_edit);
    setTabOrder(button_edit, button_new);

    connect_click(button_edit, ui_, this, [this] { button_editClick(); });
    connect_click(button_new, ui_, this, [this] { button_newClick(); });
}

void Tcategorie_form::open_for(dialog_mode mode) {
    show_dialog_mode(*this, mode, *button_new, *button_edit,
                     mode == dialog_mode::create ? QStringLiteral("Korvana - Kategorie erstellen")
                                                 : QStringLiteral("Korvana - Kategorie editieren"));
}

// Keeps only the addresses, so the list and the box must outlive their use by this dialog.
void Tcategorie_form::write_into(line_list& records, list_box& box) {
    records_ = &records;
    box_ = &box;
}

// Both strings are built from one record, so the list box entry and the stored line agree. On a
// refusal neither output is touched.
bool Tcategorie_form::read_fields(std::string& list_line, std::string& record_line) {
    const category_record record{field_text(*edit_number), field_text(*edit_name)};
    if (record.number.empty() || record.name.empty()) {
        ui_.warning(this, "Sie haben nicht alle Werte korrekt angegeben");
        return false;
    }
    list_line = dialog_list_line(record.number, record.name);
    record_line = join_category_record(record);
    return true;
}

// Throws when write_into has not been called, instead of dereferencing a null pointer.
record_pair Tcategorie_form::lists() const {
    if (!records_ || !box_)
        throw error(error_kind::other, "Keine Kategorienliste zum Bearbeiten");
    return {*records_, *box_};
}

void Tcategorie_form::finish(QPushButton& action) {
    action.hide();
    accept();
}

// finish comes after the change, so a refused input or an exception leaves the dialog open with
// the typed values still in its fields.
void Tcategorie_form::button_editClick() {
    std::string list_line, record_line;
    if (!read_fields(list_line, record_line))
        return;
    replace_selected(lists(), std::move(list_line), std::move(record_line));
    finish(*button_edit);
}

void Tcategorie_form::button_newClick() {
    std::string list_line, record_line;
    if (!read_fields(list_line, record_line))
        return;
    // Needs no selection, unlike the edit action: the new entry is appended.
    append_entry(lists(), std::move(list_line), std::move(record_line));
    finish(*button_new);
}

} // namespace korvana
