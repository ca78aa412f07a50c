// The history of both list tabs in the main window: recording each list
// operation, undo and redo with the unsaved marks following.
#include "main_form.h"

#include "catalogue/picture_recovery.h"
#include "platform/platform.h"
#include "shop/script_files.h"
#include "tabs/list_tab_ops.h"
#include "tabs/list_undo.h"
#include "widgets/list_box_view.h"

namespace korvana {

catalogue_list Tmain_form::catalogue_of(content list) {
    if (list == content::categories)
        return {category_lines, *listbox_categories, category_script, nullptr, {}, {},
                &faults(),      listbox_products};
    return {product_lines, *listbox_products, product_script, &product_pictures,
            data_dir,      program_dir,       &faults(),      listbox_products};
}

list_history& Tmain_form::history_of(content list) {
    return list == content::categories ? category_history : product_history;
}

content Tmain_form::other_list(content list) {
    return list == content::categories ? content::products : content::categories;
}

// A category's new number moves its products along in the same step; the
// products' own history then no longer knows their saved state.
void Tmain_form::record_list_operation(content list, list_operation kind,
                                       const std::function<void()>& operation) {
    const catalogue_list products = catalogue_of(content::products);
    const bool categories = list == content::categories;
    list_history& history = history_of(list);
    const std::size_t position = history.position();
    record_operation(catalogue_of(list), history, kind, operation,
                     categories ? &products : nullptr);
    if (categories && history.position() != position && !history.next_undo()->products.empty())
        other_list_changed(content::products);
}

// The categories that the step creates belong to it; the Categories tab's
// own history then no longer knows their saved state.
void Tmain_form::record_products_entries(const std::string& what, std::vector<int> touched,
                                         const std::function<void()>& operation) {
    const catalogue_list categories = catalogue_of(content::categories);
    const std::size_t position = product_history.position();
    record_entries_operation(catalogue_of(content::products), product_history, what,
                             std::move(touched), operation, &categories);
    if (product_history.position() != position && !product_history.next_undo()->products.empty())
        other_list_changed(content::categories);
}

void Tmain_form::other_list_changed(content list) {
    if (list == content::products)
        product_records_changed();
    else
        unsaved.mark(content::categories);
    history_of(list).forget_saved();
}

void Tmain_form::step_list_history(content list, bool backwards) {
    const catalogue_list other = catalogue_of(other_list(list));
    list_history& history = history_of(list);
    const step_outcome outcome = backwards ? undo_step(catalogue_of(list), history, &other)
                                           : redo_step(catalogue_of(list), history, &other);
    if (outcome.result == step_result::none)
        return;
    if (outcome.result == step_result::refused) {
        history.reset(!unsaved.has(list));
        ui.warning(this, refused_step_warning().toStdString());
        return;
    }
    const history_step& step = backwards ? *history.next_redo() : *history.next_undo();
    if (!step.products.empty())
        other_list_changed(other_list(list));
    if (history.at_saved())
        unsaved.clear(list);
    else
        unsaved.mark(list);
    if (!outcome.lost_pictures.empty())
        ui.warning(this, lost_pictures_warning(outcome.lost_pictures));
}

} // namespace korvana
