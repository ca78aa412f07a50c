// The Categories tab of the main window: opening the category dialog, delete,
// move and save.
#include "main_form.h"

#include "catalogue/records.h"
#include "catalogue/references.h"
#include "dialogs/categorie_form.h"
#include "platform/guard.h"
#include "platform/platform.h"
#include "platform/widget_text.h"
#include "shop/shop_file_check.h"
#include "tabs/list_menu.h"
#include "tabs/list_tab_ops.h"
#include "tabs/list_undo.h"
#include "widgets/list_box_view.h"

#include <QLineEdit>
#include <QPushButton>

namespace korvana {
namespace {

catalogue_list categories_of(Tmain_form& form) {
    return form.catalogue_of(content::categories);
}

// Fills the dialog's fields, prepares its mode and shows it until it closes.
void open_categorie_form(Tmain_form& form, dialog_mode mode, const category_record& fields) {
    // The one dialog is used again for each opening, so both fields are overwritten here; a create
    // passes an empty record, which clears what the last use left.
    Tcategorie_form& dialog = *form.categorie_form;
    dialog.write_into(form.category_lines, *form.listbox_categories);
    // The dialog keeps no list of its own: it is pointed at the window's lines and list box, and
    // told whom to notify when its edit changes products.
    dialog.update_users_in(form.product_lines, [&form] { form.product_records_changed(); });
    set_field_text(*dialog.edit_number, fields.number);
    set_field_text(*dialog.edit_name, fields.name);
    dialog.open_for(mode);
    dialog.edit_number->setFocus();
    // Blocks until the dialog closes, so the recording around this call compares the lists only
    // after the dialog's changes are done.
    dialog.exec();
}

// A category whose products would be left in none goes only when the user
// says so.
bool category_may_go(Tmain_form& form) {
    const int i = form.listbox_categories->selected();
    // Without a selection there is nothing to ask; the delete that follows does nothing then
    // either.
    if (i < 0)
        return true;
    const int users = products_only_in(form.listbox_categories->entries(), i, form.product_lines);
    // With 0 such products the question is skipped; with 3, the answer to it decides.
    return users == 0 ||
           form.ui.confirm(&form, category_delete_question(
                                      split_category_record(form.category_lines.get(i)), users));
}

} // namespace

void Tmain_form::button_categories_editClick() {
    const int i = listbox_categories->selected();
    if (i < 0)
        return;
    // The dialog runs inside the recorded operation, which reads the entry before and after it; a
    // dialog closed without a change leaves no difference and so adds no undo step.
    record_list_operation(content::categories, list_operation::edit, [&] {
        open_categorie_form(*this, dialog_mode::edit, split_category_record(category_lines.get(i)));
    });
}

void Tmain_form::button_categories_newClick() {
    // Taken before the dialog opens, since it may close without creating anything: 5 entries that
    // become 6 select index 5, while 5 that stay 5 keep the selection as it was.
    const int count_before = listbox_categories->count();
    record_list_operation(content::categories, list_operation::create,
                          [this] { open_categorie_form(*this, dialog_mode::create, {}); });
    select_new_entry(*listbox_categories, count_before);
}

void Tmain_form::button_categories_deleteClick() {
    // Asked before the recording starts, so a refusal touches neither the lists nor the history.
    if (!category_may_go(*this))
        return;
    record_list_operation(content::categories, list_operation::remove,
                          [this] { delete_selected_entry(categories_of(*this)); });
}

void Tmain_form::button_categories_downClick() {
    record_list_operation(content::categories, list_operation::down,
                          [this] { move_selected_entry_down(categories_of(*this)); });
}

void Tmain_form::button_categories_upClick() {
    record_list_operation(content::categories, list_operation::up,
                          [this] { move_selected_entry_up(categories_of(*this)); });
}

void Tmain_form::menu_categories_undoClick() {
    // The flag is the direction: true steps backwards (undo), false forwards (redo).
    step_list_history(content::categories, true);
}

void Tmain_form::menu_categories_redoClick() {
    step_list_history(content::categories, false);
}

void Tmain_form::listbox_categoriesContextPopup(const QPoint& at) {
    // The braces fill list_menu by position: edit, remove, up, down, history, undo, redo. Up comes
    // before down here, unlike in the tab's layout, and swapping two buttons would still compile.
    show_list_menu(*listbox_categories, at,
                   {*button_categories_edit, *button_categories_delete, *button_categories_up,
                    *button_categories_down, category_history,
                    [this] { run_handler(&Tmain_form::menu_categories_undoClick); },
                    [this] { run_handler(&Tmain_form::menu_categories_redoClick); }});
}

bool Tmain_form::button_categories_saveClick() {
    // Both checks come before the first write, and the second is reached only when the first
    // agrees. False tells the caller that nothing was saved.
    if (!may_save_list(content::categories) ||
        !may_overwrite(shop_file_path(category_script, data_dir)))
        return false;
    save_catalogue_list(categories_of(*this), data_dir, program_dir);
    // Comes after the save, so that a save that throws leaves the history's saved position where
    // it was.
    category_history.mark_saved();
    return true;
}

void Tmain_form::load_categories() {
    load_on_its_own([this] {
        category_lines = load_list(content::categories);
        // The box's lines are derived from the records just loaded, which keeps both
        // index-aligned; the other operations of this tab rely on one index for both.
        listbox_categories->set_entries(category_list_lines(category_lines));
    });
    // The old steps describe entries of the list before the load, so they are dropped; true makes
    // the loaded state the saved one.
    category_history.reset(true);
}

void Tmain_form::connect_categories_tab() {
    connect(listbox_categories, &list_box_view::user_selection_changed, this,
            [this] { run_handler(&Tmain_form::listbox_categoriesClick); });
    // The handler above covers only the user's own selections; this signal also covers those made
    // by code, such as after a delete or an undo.
    connect(listbox_categories, &list_box_view::selection_changed, this,
            &Tmain_form::enable_category_buttons);
    // An undo changes entries too and so sets this mark; step_list_history therefore settles the
    // mark after the step, clearing it when the saved state is reached again.
    connect(listbox_categories, &list_box_view::entries_changed, this,
            [this] { unsaved.mark(content::categories); });
    connect_click(button_categories_edit, &Tmain_form::button_categories_editClick);
    connect_click(button_categories_new, &Tmain_form::button_categories_newClick);
    connect_click(button_categories_delete, &Tmain_form::button_categories_deleteClick);
    connect_click(button_categories_down, &Tmain_form::button_categories_downClick);
    connect_click(button_categories_up, &Tmain_form::button_categories_upClick);
    connect_save(button_categories_save, &Tmain_form::button_categories_saveClick,
                 content::categories);
    // Double click and Delete key go through the buttons, and a disabled button ignores click(),
    // so neither acts without a selection.
    edit_on_double_click(*listbox_categories, *button_categories_edit);
    delete_on_delete_key(*listbox_categories, *button_categories_delete);
    connect_undo_keys(
        *page_categories, [this] { run_handler(&Tmain_form::menu_categories_undoClick); },
        [this] { run_handler(&Tmain_form::menu_categories_redoClick); });
    open_menu_on_request(*listbox_categories, [this](const QPoint& at) {
        run_guarded(ui, this, [&] { listbox_categoriesContextPopup(at); });
    });
    // Sets the first state by hand, since the signals connected above report only later changes.
    enable_category_buttons();
}

void Tmain_form::listbox_categoriesClick() {
    enable_category_buttons();
}

// The buttons that act on the selected entry are usable exactly while one is
// selected, however the selection changed.
void Tmain_form::enable_category_buttons() {
    // The index is -1 while nothing is selected, and 0 is a valid entry. New and Save need no
    // selection and stay out of the loop.
    const bool selected = listbox_categories->selected() >= 0;
    for (QPushButton* button : {button_categories_edit, button_categories_delete,
                                button_categories_up, button_categories_down})
        button->setEnabled(selected);
}

} // namespace korvana
