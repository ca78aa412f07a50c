/*
 * Carries out the button actions of a list tab on the catalogue_list it is given. Delete and move
 * work through a record_pair, so records and list box change together and stay index-aligned. The
 * connecting functions route mouse and keys to the buttons, which keeps the buttons' questions and
 * recording in force for them.
 */
#include "tabs/list_tab_ops.h"

#include "catalogue/product_publishing.h"
#include "catalogue/record_pair.h"
#include "catalogue/records.h"
#include "widgets/list_box_view.h"

#include <QPushButton>

namespace korvana {
namespace {

record_pair pair_of(const catalogue_list& list) {
    return {list.records, list.box};
}

bool has_selection(const catalogue_list& list) {
    return list.box.selected() >= 0;
}

} // namespace

void delete_selected_entry(const catalogue_list& list) {
    if (!has_selection(list))
        return;
    delete_selected(pair_of(list));
    // A clicked button may have taken the focus; back in the list, the arrow and Delete keys work
    // on at once.
    list.box.setFocus(Qt::OtherFocusReason);
}

void move_selected_entry_up(const catalogue_list& list) {
    if (has_selection(list))
        move_selected_up(pair_of(list));
}

void move_selected_entry_down(const catalogue_list& list) {
    if (has_selection(list))
        move_selected_down(pair_of(list));
}

void save_catalogue_list(const catalogue_list& list, const std::string& data_dir,
                         const std::string& program_dir) {
    // Categories carry no pictures and need only their script and working copy.
    if (!list.pictures) {
        save_record_list(list.script, data_dir, program_dir, list.records);
        return;
    }
    publish_products(list.records, *list.pictures, data_dir, program_dir);
    // Reached only when publishing did not throw, so after a failure the pictures still wait for
    // the next save.
    list.pictures->clear();
}

void edit_on_double_click(list_box_view& box, QPushButton& edit_button) {
    // Qt::UniqueConnection works only with member function pointers; a lambda here would lose the
    // protection against connecting twice.
    QObject::connect(&box, &QAbstractItemView::doubleClicked, &edit_button, &QAbstractButton::click,
                     Qt::UniqueConnection);
    QObject::connect(&box, &list_box_view::entry_chosen, &edit_button, &QAbstractButton::click,
                     Qt::UniqueConnection);
}

void delete_on_delete_key(list_box_view& box, QPushButton& delete_button) {
    QObject::connect(&box, &list_box_view::entry_delete_requested, &delete_button,
                     &QAbstractButton::click, Qt::UniqueConnection);
}

void select_new_entry(list_box_view& box, int count_before) {
    if (box.count() > count_before)
        box.select(box.count() - 1);
}

} // namespace korvana
