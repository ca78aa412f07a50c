// The Products tab: the list of products and its buttons.
#include "main_form.h"

#include "widgets/layout_helpers.h"
#include "widgets/list_box_view.h"
#include "widgets/list_find_field.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

namespace korvana {

// Creates the widgets that connect_products_tab and load_products dereference, so it has to run
// before them, and after pagecontrol exists.
void Tmain_form::build_products_tab() {
    // Made without a parent; addTab hands the page to the tab widget, and the children made with
    // page as their parent go with it.
    page_products = new QWidget;
    pagecontrol->addTab(page_products, QStringLiteral("Produkte"));
    QWidget* page = page_products;
    label_products_a = new QLabel(QStringLiteral("Produkte:"), page);
    listbox_products = new list_box_view(page);
    button_products_edit = new QPushButton(QStringLiteral("Aktives Produkt bearbeiten"), page);
    button_products_new = new QPushButton(QStringLiteral("Neues Produkt anlegen"), page);
    button_products_save = new QPushButton(QStringLiteral("Änderungen speichern"), page);
    button_products_delete = new QPushButton(QStringLiteral("Aktives Produkt löschen"), page);
    button_products_down = arrow_button(QStringLiteral("↓"), QStringLiteral("Nach unten"), page);
    button_products_up = arrow_button(QStringLiteral("↑"), QStringLiteral("Nach oben"), page);
    button_products_bulk = new QPushButton(QStringLiteral("Mehrere Produkte ändern..."), page);

    lay_out_list_tab(page, label_products_a, listbox_products,
                     {button_products_edit, button_products_new, button_products_delete},
                     button_products_down, button_products_up, button_products_save,
                     {button_products_bulk});
    // The keyboard order is set apart from the layout call: save comes before delete here, though
    // the layout call names it after the arrows.
    set_tab_chain({listbox_products, button_products_edit, button_products_new,
                   button_products_save, button_products_delete, button_products_down,
                   button_products_up, button_products_bulk});
    // Built last since it takes the finished list; button_products_bulkClick reads its text for
    // the bulk window.
    edit_products_find = new list_find_field(*listbox_products, *page_products);
}

} // namespace korvana
