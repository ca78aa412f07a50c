// The Products tab of the main window: opening the product dialog, delete,
// move and save.
#include "main_form.h"

#include "catalogue/records.h"
#include "catalogue/references.h"
#include "dialogs/bulk_window.h"
#include "dialogs/product_form.h"
#include "pictures/picture_file.h"
#include "platform/guard.h"
#include "platform/platform.h"
#include "platform/widget_text.h"
#include "shop/shop_file_check.h"
#include "store/files.h"
#include "tabs/list_menu.h"
#include "tabs/list_tab_ops.h"
#include "tabs/list_undo.h"
#include "widgets/list_box_view.h"
#include "widgets/list_find_field.h"
#include "widgets/text_box.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <map>

namespace korvana {
namespace {

catalogue_list products_of(Tmain_form& form) {
    return form.catalogue_of(content::products);
}

// The dialog serving `form`, its category list a fresh copy of the Categories
// tab's entries (with their unsaved changes), nothing selected in it.
Tproduct_form& product_form_for(Tmain_form& form, dialog_mode mode) {
    Tproduct_form& dialog = *form.product_form;
    dialog.serve({form.product_lines, *form.listbox_products, form.data_dir, form.image_width,
                  form.image_height, form.product_pictures,
                  form.smooth_pictures ? reduction::smooth : reduction::nearest, &form.faults()});
    dialog.listbox_cat->copy_from(*form.listbox_categories);
    dialog.open_for(mode);
    return dialog;
}

void fill_fields(Tproduct_form& dialog, const product_record& record) {
    set_field_text(*dialog.edit_number, record.number);
    set_field_text(*dialog.edit_name, record.name);
    set_text_box_text(*dialog.memo_descr, record.descr);
    set_field_text(*dialog.edit_size, record.size);
    set_field_text(*dialog.edit_price, record.price);
    set_field_text(*dialog.edit_mwst, record.mwst);
}

// The picture waiting for the save, else the product's picture file when
// its number can name one, it exists and it stays; otherwise no picture and
// "Bild benutzen" unchecked.
void show_product_picture(Tproduct_form& dialog, const Tmain_form& form,
                          const std::string& number) {
    const std::string path = picture_file_path(form.data_dir, number);
    const waiting_picture* waiting = form.product_pictures.waiting(number);
    const bool stored = !waiting && names_picture_file(number) &&
                        !form.product_pictures.withdrawn(number) && file_exists(path);
    if (waiting)
        dialog.show_waiting_picture(*waiting);
    else if (stored)
        dialog.show_stored_picture(path);
    else
        dialog.clear_picture_box();
    dialog.checkbox_image->setChecked(waiting || stored);
}

void show_modally(Tproduct_form& dialog) {
    dialog.edit_number->setFocus();
    dialog.exec();
}

// "Mehrere Produkte ändern: 3 Produkte", code-page text.
std::string several_products_step(std::size_t count) {
    return from_qt(QStringLiteral("Mehrere Produkte ändern: %1 %2")
                       .arg(count)
                       .arg(count == 1 ? QStringLiteral("Produkt") : QStringLiteral("Produkte")));
}

} // namespace

void Tmain_form::button_products_editClick() {
    const int i = listbox_products->selected();
    if (i < 0)
        return;
    const product_record record = split_product_record(product_lines.get(i));
    Tproduct_form& dialog = product_form_for(*this, dialog_mode::edit);
    fill_fields(dialog, record);
    // The last entry whose key is the product's category; none when none is.
    dialog.listbox_cat->select(find_category_line(record.cat, dialog.listbox_cat->entries()));
    show_product_picture(dialog, *this, record.number);
    record_list_operation(content::products, list_operation::edit,
                          [&dialog] { show_modally(dialog); });
}

// The pending picture stays, but with edit_image empty it is not written
// unless a picture is picked.
void Tmain_form::button_products_newClick() {
    Tproduct_form& dialog = product_form_for(*this, dialog_mode::create);
    fill_fields(dialog, {});
    dialog.checkbox_image->setChecked(true);
    dialog.clear_picture_box();
    const int count_before = listbox_products->count();
    record_list_operation(content::products, list_operation::create,
                          [&dialog] { show_modally(dialog); });
    select_new_entry(*listbox_products, count_before);
}

bool Tmain_form::button_products_saveClick() {
    if (!may_save_list(content::products) || !products_may_be_saved() ||
        !may_overwrite(shop_file_path(product_script, data_dir)))
        return false;
    save_catalogue_list(products_of(*this), data_dir, program_dir);
    product_history.mark_saved();
    product_history.keep_published_by_reference(data_dir);
    return true;
}

void Tmain_form::button_products_deleteClick() {
    record_list_operation(content::products, list_operation::remove,
                          [this] { delete_selected_entry(products_of(*this)); });
}

void Tmain_form::button_products_downClick() {
    record_list_operation(content::products, list_operation::down,
                          [this] { move_selected_entry_down(products_of(*this)); });
}

void Tmain_form::button_products_upClick() {
    record_list_operation(content::products, list_operation::up,
                          [this] { move_selected_entry_up(products_of(*this)); });
}

// The change the window plans replaces record lines only (the list lines
// show number and name, which it never changes), as one step of the history.
void Tmain_form::button_products_bulkClick() {
    if (!bulk_window)
        bulk_window = new Tbulk_window(this);
    const std::optional<bulk_plan> plan =
        bulk_window->choose(product_lines, listbox_products->entries(),
                            listbox_categories->entries(), field_text(*edit_products_find));
    if (!plan)
        return;
    std::vector<int> touched;
    for (const bulk_entry& entry : plan->changes)
        touched.push_back(entry.index);
    const std::string what = several_products_step(touched.size());
    record_entries_operation(products_of(*this), product_history, what, std::move(touched), [&] {
        for (const bulk_entry& entry : plan->changes)
            product_lines.put(entry.index, entry.record);
    });
    product_records_changed();
}

void Tmain_form::menu_products_undoClick() {
    step_list_history(content::products, true);
}

void Tmain_form::menu_products_redoClick() {
    step_list_history(content::products, false);
}

void Tmain_form::listbox_productsContextPopup(const QPoint& at) {
    show_list_menu(*listbox_products, at,
                   {*button_products_edit,
                    *button_products_delete,
                    *button_products_up,
                    *button_products_down,
                    product_history,
                    [this] { run_handler(&Tmain_form::menu_products_undoClick); },
                    [this] { run_handler(&Tmain_form::menu_products_redoClick); },
                    {button_products_bulk},
                    {{QStringLiteral("Produkte exportieren..."),
                      [this] { run_handler(&Tmain_form::menu_products_exportClick); }},
                     {QStringLiteral("Produkte aus Tabelle einlesen..."),
                      [this] { run_handler(&Tmain_form::menu_products_importClick); }}}});
}

void Tmain_form::load_products() {
    load_on_its_own([this] {
        product_lines = load_list(content::products);
        listbox_products->set_entries(product_list_lines(product_lines));
    });
    product_history.reset(true);
}

void Tmain_form::connect_products_tab() {
    connect(listbox_products, &list_box_view::user_selection_changed, this,
            [this] { run_handler(&Tmain_form::listbox_productsClick); });
    connect(listbox_products, &list_box_view::selection_changed, this,
            &Tmain_form::enable_product_buttons);
    connect(listbox_products, &list_box_view::entries_changed, this,
            [this] { unsaved.mark(content::products); });
    connect_click(button_products_edit, &Tmain_form::button_products_editClick);
    connect_click(button_products_new, &Tmain_form::button_products_newClick);
    connect_save(button_products_save, &Tmain_form::button_products_saveClick, content::products);
    connect_click(button_products_delete, &Tmain_form::button_products_deleteClick);
    connect_click(button_products_down, &Tmain_form::button_products_downClick);
    connect_click(button_products_up, &Tmain_form::button_products_upClick);
    connect_click(button_products_bulk, &Tmain_form::button_products_bulkClick);
    edit_on_double_click(*listbox_products, *button_products_edit);
    delete_on_delete_key(*listbox_products, *button_products_delete);
    connect_undo_keys(
        *page_products, [this] { run_handler(&Tmain_form::menu_products_undoClick); },
        [this] { run_handler(&Tmain_form::menu_products_redoClick); });
    open_menu_on_request(*listbox_products, [this](const QPoint& at) {
        run_guarded(ui, this, [&] { listbox_productsContextPopup(at); });
    });
    enable_product_buttons();
}

void Tmain_form::listbox_productsClick() {
    enable_product_buttons();
}

void Tmain_form::enable_product_buttons() {
    const bool selected = listbox_products->selected() >= 0;
    for (QPushButton* button :
         {button_products_edit, button_products_delete, button_products_up, button_products_down})
        button->setEnabled(selected);
}

// The warnings about faulty products (a missing category, a number that
// another product also has): the marks in the list and the question before a
// save. The marks are read from the fault counts, which the lists' recorded
// steps keep up to date (drawing the marks anew that they change); a reload
// of either list counts anew.
void Tmain_form::track_product_faults() {
    for (list_box_view* list : {listbox_products, listbox_categories})
        connect(list->model(), &QAbstractItemModel::modelReset, this,
                &Tmain_form::count_product_faults);
    listbox_products->set_marks([this](int i) { return product_mark(i); },
                                [this] { return faults().any(); });
    count_product_faults();
}

// Counted beside the event loop: what reads or changes the counts or the
// lists first takes them (faults()), so the count sees the lists unchanged.
void Tmain_form::count_product_faults() {
    product_faults_ahead = count_faults_ahead(product_lines, listbox_categories->entries());
    show_product_faults();
}

product_fault_counts& Tmain_form::faults() {
    if (product_faults_ahead.valid())
        product_faults = product_faults_ahead.get();
    return product_faults;
}

// Redraws the marks shown.
void Tmain_form::show_product_faults() {
    listbox_products->redraw_marks();
}

QString Tmain_form::product_mark(int i) {
    if (i < 0 || i >= product_lines.count())
        return {};
    const std::string_view record = product_lines.get(i);
    faulty_product fault = faults().fault_of(record);
    if (!fault.missing_category && !fault.duplicate_number)
        return {};
    fault.index = i;
    return QString::fromStdString(fault_text(split_product_record(record), fault, "\n"));
}

void Tmain_form::product_records_changed() {
    unsaved.mark(content::products);
    show_product_faults();
}

// Exact counts without a fault spare the search through every product.
bool Tmain_form::products_may_be_saved() {
    if (faults().exact() && !faults().any())
        return true;
    const std::vector<faulty_product> faults =
        find_faulty_products(product_lines, listbox_categories->entries());
    return faults.empty() || ui.confirm(this, faulty_products_question(product_lines, faults));
}

} // namespace korvana
