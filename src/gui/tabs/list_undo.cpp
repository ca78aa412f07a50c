#include "tabs/list_undo.h"

#include "catalogue/picture_recovery.h"
#include "catalogue/product_publishing.h"
#include "catalogue/records.h"
#include "platform/widget_text.h"
#include "widgets/list_box_view.h"

#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

#include <optional>

namespace korvana {
namespace {

record_pair pair_of(const catalogue_list& list) {
    return {list.records, list.box};
}

bool is_products(const catalogue_list& list) {
    return list.pictures != nullptr;
}

std::string number_of(const catalogue_list& list, std::string_view record) {
    return is_products(list) ? split_product_record(record).number
                             : split_category_record(record).number;
}

// Number and name of entry i, as the user knows the entry.
std::string title_of(const catalogue_list& list, int i) {
    if (i < 0 || i >= list.records.count())
        return {};
    const std::string_view record = list.records.get(i);
    if (is_products(list)) {
        const product_record product = split_product_record(record);
        return product.number + " " + product.name;
    }
    const category_record category = split_category_record(record);
    return category.number + " " + category.name;
}

QString operation_words(const catalogue_list& list, list_operation kind) {
    switch (kind) {
    case list_operation::create:
        return is_products(list) ? QStringLiteral("Neues Produkt ")
                                 : QStringLiteral("Neue Kategorie ");
    case list_operation::edit:
        return QStringLiteral("Bearbeiten von ");
    case list_operation::remove:
        return QStringLiteral("Löschen von ");
    case list_operation::up:
        return QStringLiteral("Nach oben: ");
    case list_operation::down:
        return QStringLiteral("Nach unten: ");
    }
    return {};
}

// The product numbers an entry of the change had or has.
std::vector<std::string> numbers_in(const catalogue_list& list, const list_change& change) {
    std::vector<std::string> numbers;
    for (const list_region& region : change)
        for (const auto* side : {&region.before, &region.after})
            for (const list_entry& entry : *side)
                numbers.push_back(number_of(list, entry.record));
    return numbers;
}

// The pictures whose state the step changed go back to the state on the
// chosen side; a product number the list no longer has lets its stored
// picture go with the save, as a delete does, and one it has again gets its
// stored picture back from a backup set when a save has moved it away. Gives
// the numbers whose picture no set holds any more.
std::vector<std::string> put_pictures_back(const catalogue_list& list, const history_step& step,
                                           bool backwards) {
    if (!list.pictures)
        return {};
    restore_states(*list.pictures, backwards ? step.pictures_before : step.pictures_after);
    for (const std::string& number : numbers_in(list, step.own))
        release_picture(*list.pictures, list.records, number);
    return bring_back_pictures(*list.pictures, list.records, step.kept_pictures, list.data_dir,
                               list.program_dir);
}

step_outcome apply_step(const catalogue_list& list, list_history& history,
                        const catalogue_list* moved, bool backwards) {
    const history_step* next = backwards ? history.next_undo() : history.next_redo();
    if (!next)
        return {};
    const auto can = backwards ? can_revert : can_replay;
    if (!can(pair_of(list), next->own) ||
        (!next->products.empty() && (!moved || !can(pair_of(*moved), next->products))))
        return {step_result::refused, {}};
    const history_step& step = backwards ? history.undo() : history.redo();
    const auto apply = backwards ? revert : replay;
    apply(pair_of(list), step.own);
    if (!step.products.empty())
        apply(pair_of(*moved), step.products);
    std::vector<std::string> lost = put_pictures_back(list, step, backwards);
    list.box.select(backwards ? step.focus_before : step.focus_after);
    return {step_result::done, std::move(lost)};
}

QString caption(const QString& verb, const history_step* step) {
    return step ? verb + QStringLiteral(": ") + to_qt(step->what) : verb;
}

} // namespace

void record_operation(const catalogue_list& list, list_history& history, list_operation kind,
                      const std::function<void()>& operation, const catalogue_list* moved) {
    const list_contents before = contents_of(pair_of(list));
    const std::optional<list_contents> moved_before =
        moved ? std::optional(contents_of(pair_of(*moved))) : std::nullopt;
    const std::optional<picture_changes> pictures_before =
        list.pictures ? std::optional(*list.pictures) : std::nullopt;
    const int selected_before = list.box.selected();
    const std::string title_before = title_of(list, selected_before);

    const auto record = [&] {
        history_step step;
        step.own = difference(before, contents_of(pair_of(list)));
        if (moved)
            step.products = difference(*moved_before, contents_of(pair_of(*moved)));
        if (list.pictures) {
            const auto numbers = changed_numbers(*pictures_before, *list.pictures);
            step.pictures_before = states_of(*pictures_before, numbers);
            step.pictures_after = states_of(*list.pictures, numbers);
            step.kept_pictures = kept_pictures_of(list.data_dir, numbers);
        }
        if (step.empty())
            return;
        const bool created = kind == list_operation::create;
        step.focus_before = selected_before;
        step.focus_after = created ? list.records.count() - 1 : list.box.selected();
        const std::string title = created ? title_of(list, list.records.count() - 1) : title_before;
        step.what = from_qt(operation_words(list, kind)) + title;
        history.push(std::move(step));
    };
    try {
        operation();
    } catch (...) {
        record();
        throw;
    }
    record();
}

step_outcome undo_step(const catalogue_list& list, list_history& history,
                       const catalogue_list* moved) {
    return apply_step(list, history, moved, true);
}

step_outcome redo_step(const catalogue_list& list, list_history& history,
                       const catalogue_list* moved) {
    return apply_step(list, history, moved, false);
}

QString undo_caption(const list_history& history) {
    return caption(QStringLiteral("Rückgängig"), history.next_undo());
}

QString redo_caption(const list_history& history) {
    return caption(QStringLiteral("Wiederholen"), history.next_redo());
}

QString refused_step_warning() {
    return QStringLiteral("Dieser Schritt kann nicht mehr rückgängig gemacht oder wiederholt "
                          "werden, weil die Liste inzwischen anders geändert wurde. Die "
                          "Liste bleibt, wie sie ist.");
}

void connect_undo_keys(QWidget& page, const std::function<void()>& undo,
                       const std::function<void()>& redo) {
    // A window shortcut of a page acts only while the page is shown, wherever
    // the focus is in the window.
    const auto key = [&page](const QKeySequence& keys, const std::function<void()>& run) {
        auto* shortcut = new QShortcut(keys, &page);
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, &page, run);
    };
    key(QKeySequence(Qt::CTRL | Qt::Key_Z), undo);
    key(QKeySequence(Qt::CTRL | Qt::Key_Y), redo);
    key(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), redo);
}

} // namespace korvana
