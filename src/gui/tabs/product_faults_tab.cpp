// The Products tab's warnings about faulty products (a missing category, a
// number that another product also has): the marks in the list and the
// question before a save.
#include "main_form.h"

#include "widgets/list_box_view.h"
#include "platform/platform.h"
#include "catalogue/references.h"

#include <map>

namespace korvana {

// The marks follow every change of either list, a reload of one included.
void Tmain_form::track_product_faults() {
    for (list_box_view* list : {listbox_products, listbox_categories}) {
        connect(list, &list_box_view::entries_changed, this, &Tmain_form::show_product_faults);
        connect(list->model(), &QAbstractItemModel::modelReset, this,
                &Tmain_form::show_product_faults);
    }
    show_product_faults();
}

void Tmain_form::show_product_faults() {
    std::map<int, QString> marks;
    for (const faulty_product& fault :
         find_faulty_products(product_lines, listbox_categories->entries())) {
        const product_record product = split_product_record(product_lines.get(fault.index));
        marks.emplace(fault.index, QString::fromStdString(fault_text(product, fault, "\n")));
    }
    listbox_products->set_marks(std::move(marks));
}

void Tmain_form::product_records_changed() {
    unsaved.mark(content::products);
    show_product_faults();
}

bool Tmain_form::products_may_be_saved() {
    const std::vector<faulty_product> faults =
        find_faulty_products(product_lines, listbox_categories->entries());
    return faults.empty() || ui.confirm(this, faulty_products_question(product_lines, faults));
}

} // namespace korvana
