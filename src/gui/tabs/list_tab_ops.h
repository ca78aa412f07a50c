#pragma once
// The Delete, Up, Down and Save buttons of the two list tabs, once for both:
// each tab passes its record list, its list box and its script file.

#include "catalogue/fault_counts.h"
#include "pictures/picture_changes.h"
#include "shop/script_files.h"
#include "store/line_list.h"

#include <string>

class QPushButton;

namespace korvana {

class list_box_view;

// A record list, its list box (index-aligned), the files it is saved to and,
// for the products, the pictures that wait for the save with the folders of
// the stored pictures and of their backup sets; the counts of the products'
// faults that the list's recorded changes keep up to date.
struct catalogue_list {
    line_list& records;
    list_box_view& box;
    const array_script& script;
    picture_changes* pictures = nullptr;
    std::string data_dir, program_dir;
    product_fault_counts* faults = nullptr;
    // The list box that shows the products' warning marks.
    list_box_view* marked = nullptr;
};

// Each acts on the selected entry of both lists and does nothing while none
// is selected. A delete selects the entry that took the deleted one's place
// (else the last one) and leaves the keyboard focus in the list; the
// recorded step lets a deleted product's picture go with the next save.
void delete_selected_entry(const catalogue_list& list);
void move_selected_entry_up(const catalogue_list& list);
void move_selected_entry_down(const catalogue_list& list);

// The script file into the data folder, then the working copy into the
// program folder, as one save; the products' save publishes their waiting
// pictures with them and then forgets them. A failure leaves every file as it
// was.
void save_catalogue_list(const catalogue_list& list, const std::string& data_dir,
                         const std::string& program_dir);

// A double click on an entry, or Enter on the selected one, clicks
// `edit_button` (which the selection has enabled). Connecting twice connects
// once.
void edit_on_double_click(list_box_view& box, QPushButton& edit_button);

// The Delete key on the selected entry clicks `delete_button`, with whatever
// it asks. Connecting twice connects once.
void delete_on_delete_key(list_box_view& box, QPushButton& delete_button);

// After a create action: the entry it appended, if any, is selected and
// scrolled into view. `count_before` is the list's size before the action.
void select_new_entry(list_box_view& box, int count_before);

} // namespace korvana
