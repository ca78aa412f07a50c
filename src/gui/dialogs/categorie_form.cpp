/*
 * Creates or edits one category by turning the typed number and name into a record line and a list
 * line for the opener's lists. The opener calls write_into before either action can run, and
 * update_users_in before an edit that changes the category's key; the dialog keeps only pointers,
 * so those lists must outlive its use. Both actions have typed_record check the fields first, then
 * write, and close through finish. A refusal returns early, with the lists untouched and the
 * dialog still open. An edit may also carry the new key into the products that used the old one.
 */
#include "dialogs/categorie_form.h"

#include "catalogue/record_checks.h"
#include "catalogue/record_pair.h"
#include "catalogue/records.h"
#include "catalogue/references.h"
#include "platform/guard.h"
#include "platform/platform.h"
#include "platform/widget_text.h"
#include "store/error.h"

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

// Line i of the records and row i of the box must stand for the same category, because the box's
// selected row is used as the index into the records.
void Tcategorie_form::write_into(line_list& records, list_box& box) {
    records_ = &records;
    box_ = &box;
}

void Tcategorie_form::update_users_in(line_list& products, std::function<void()> products_changed) {
    products_ = &products;
    products_changed_ = std::move(products_changed);
}

std::optional<category_record> Tcategorie_form::typed_record(dialog_mode mode) {
    category_record record{field_text(*edit_number), field_text(*edit_name)};
    std::vector<QWidget*> missing;
    if (number_is_missing(record.number))
        missing.push_back(edit_number);
    if (record.name.empty())
        missing.push_back(edit_name);
    if (!missing.empty()) {
        refuse_incomplete(ui_, *this, missing);
        return std::nullopt;
    }
    const std::string labels[] = {field_name(*edit_number), field_name(*edit_name)};
    const labelled_text fields[] = {{labels[0], record.number}, {labels[1], record.name}};
    std::optional<std::string> refusal = separator_refusal(fields);
    if (!refusal) {
        const record_pair categories = lists();
        // An edited category may keep its own number, so its row goes along as the one line that
        // does not count as a duplicate: with row 2 selected, own is 2. A new category has no line
        // yet and passes -1.
        const int own = mode == dialog_mode::edit ? categories.box.selected() : -1;
        refusal = category_number_refusal(categories.records, record.number, own);
    }
    if (refusal) {
        ui_.warning(this, *refusal);
        return std::nullopt;
    }
    return record;
}

record_pair Tcategorie_form::lists() const {
    if (!records_ || !box_)
        throw error(error_kind::other, "Keine Kategorienliste zum Bearbeiten");
    return {*records_, *box_};
}

line_list& Tcategorie_form::products() const {
    if (!products_)
        throw error(error_kind::other, "Keine Produktliste zu den Kategorien");
    return *products_;
}

// False means either that no product uses the old key or that the user declined. The caller stores
// the category's new number in both cases; only the products stay as they are.
bool Tcategorie_form::users_follow(int i, const std::string& old_key,
                                   const std::string& new_number) {
    const int users = count_category_users(products(), old_key);
    if (users == 0)
        return false;
    // Read from the records because the edit fields already hold the new number. This works only
    // while the old line is still in place, so the question must come before replace_selected.
    const std::string old_number = split_category_record(lists().records.get(i)).number;
    return ui_.confirm(this, category_renumber_question(old_number, new_number, users));
}

void Tcategorie_form::finish(QPushButton& action) {
    action.hide();
    accept();
}

// A new key takes the products of the old one along when the user says so.
void Tcategorie_form::button_editClick() {
    const std::optional<category_record> record = typed_record(dialog_mode::edit);
    if (!record)
        return;
    const record_pair categories = lists();
    const int i = categories.box.selected();
    const std::string old_key = category_key_of(categories.box.get(i)); // the index error first
    std::string list_line = dialog_list_line(record->number, record->name);
    const std::string new_key = category_key_of(list_line);
    // An edit that changes only the name, and so leaves the key alone, stops at the first
    // comparison: nothing is counted or asked, and no product list is needed.
    const bool users_move = new_key != old_key && users_follow(i, old_key, record->number);
    replace_selected(categories, std::move(list_line), join_category_record(*record));
    if (users_move) {
        // Products refer to their category by key, not by row, so their lines have to be
        // rewritten. The callback follows the rewriting so that it sees the finished lines.
        move_category_users(products(), old_key, new_key);
        if (products_changed_)
            products_changed_();
    }
    finish(*button_edit);
}

void Tcategorie_form::button_newClick() {
    const std::optional<category_record> record = typed_record(dialog_mode::create);
    if (!record)
        return;
    append_entry(lists(), dialog_list_line(record->number, record->name),
                 join_category_record(*record));
    finish(*button_new);
}

} // namespace korvana
