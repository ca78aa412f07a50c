// The Categories tab: the list of categories and its buttons.
#include "main_form.h"

#include "widgets/layout_helpers.h"
#include "widgets/list_box_view.h"
#include "widgets/list_find_field.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

namespace korvana {

// Has to run before connect_categories_tab and load_categories, which use the widgets created here
// through their member pointers.
void Tmain_form::build_categories_tab() {
    // Created without a parent: addTab hands the page to the tab widget, and the widgets below
    // become the page's children, so none of them is deleted by hand.
    page_categories = new QWidget;
    pagecontrol->addTab(page_categories, QStringLiteral("Kategorien"));
    QWidget* page = page_categories;
    label_categories_a = new QLabel(QStringLiteral("Kategorien:"), page);
    listbox_categories = new list_box_view(page);
    button_categories_edit = new QPushButton(QStringLiteral("Aktive Kategorie bearbeiten"), page);
    button_categories_new = new QPushButton(QStringLiteral("Neue Kategorie anlegen"), page);
    button_categories_delete = new QPushButton(QStringLiteral("Aktive Kategorie löschen"), page);
    button_categories_down = arrow_button(QStringLiteral("↓"), QStringLiteral("Nach unten"), page);
    button_categories_up = arrow_button(QStringLiteral("↑"), QStringLiteral("Nach oben"), page);
    button_categories_save = new QPushButton(QStringLiteral("Änderungen speichern"), page);

    // Takes the same widgets as the chain below, grouped by their place: label, list, the entry
    // buttons, the two arrows, Save. A new button has to be added to both calls.
    lay_out_list_tab(page, label_categories_a, listbox_categories,
                     {button_categories_edit, button_categories_new, button_categories_delete},
                     button_categories_down, button_categories_up, button_categories_save);
    set_tab_chain({listbox_categories, button_categories_edit, button_categories_new,
                   button_categories_delete, button_categories_down, button_categories_up,
                   button_categories_save});
    // Takes the list and the page by reference, so both must exist by now.
    edit_categories_find = new list_find_field(*listbox_categories, *page_categories);
}

} // namespace korvana
