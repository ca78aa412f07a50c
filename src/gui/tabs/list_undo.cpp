#include "tabs/list_undo.h"

#include "catalogue/picture_recovery.h"
#include "catalogue/product_publishing.h"
#include "catalogue/records.h"
#include "catalogue/references.h"
#include "platform/widget_text.h"
#include "widgets/list_box_view.h"

#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

#include "store/error.h"

#include "store/text_rules.h"

#include <algorithm>
#include <optional>
#include <set>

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

// The counts of the products' faults follow a change of either list. The
// entries the change replaced are drawn anew by the list box; the marks of
// the others are drawn anew only where they may have changed with it: a
// number that is shared now and was not (or the other way round), any change
// of the categories, the first mark or the last.
void count_change(const catalogue_list& list, const list_change& change, bool backwards) {
    if (!list.faults)
        return;
    product_fault_counts& faults = *list.faults;
    const bool any_before = faults.any();
    bool others = false;
    for (const list_region& region : change) {
        for (const bool gone : {true, false}) {
            const auto& entries = gone != backwards ? region.before : region.after;
            for (const list_entry& entry : entries) {
                if (is_products(list)) {
                    const bool shared = faults.fault_of(entry.record).duplicate_number;
                    gone ? faults.remove_product(entry.record) : faults.add_product(entry.record);
                    others = others || faults.fault_of(entry.record).duplicate_number != shared;
                } else {
                    gone ? faults.remove_category(category_key_of(entry.line))
                         : faults.add_category(category_key_of(entry.line));
                    others = true;
                }
            }
        }
    }
    if (list.marked && (others || faults.any() != any_before))
        list.marked->redraw_marks();
}

// Whether a product has the number: the counts tell it at once unless
// another product may share it.
bool number_left(const catalogue_list& list, const std::string& number) {
    if (list.faults && !list.faults->may_have_number(number))
        return false;
    return has_product_number(list.records, number);
}

// A number that the change's entries had and that no product has any more
// lets its stored picture go with the save, as a delete does. The numbers of
// the side the list now holds stay.
void release_pictures(const catalogue_list& list, const list_change& change, bool backwards) {
    if (!list.pictures)
        return;
    std::set<std::string> present;
    for (const list_region& region : change)
        for (const list_entry& entry : backwards ? region.before : region.after)
            present.insert(fold_case(number_of(list, entry.record)));
    for (const list_region& region : change)
        for (const list_entry& entry : backwards ? region.after : region.before) {
            const std::string number = number_of(list, entry.record);
            if (!present.contains(fold_case(number)) && !number_left(list, number))
                list.pictures->withdraw(number);
        }
}

// The pictures whose state the step changed go back to the state on the
// chosen side; a product number the list no longer has lets its stored
// picture go with the save, and one it has again gets its stored picture
// back from a backup set when a save has moved it away. Gives the numbers
// whose picture no set holds any more.
std::vector<std::string> put_pictures_back(const catalogue_list& list, const history_step& step,
                                           bool backwards) {
    if (!list.pictures)
        return {};
    const std::vector<picture_state>& states =
        backwards ? step.pictures_before : step.pictures_after;
    restore_states(*list.pictures, states);
    release_pictures(list, step.own, backwards);
    // A published picture comes from its file or a backup set, before what
    // the files held when the step was made.
    std::vector<kept_picture> wanted;
    std::set<std::string> published;
    for (const picture_state& state : states)
        if (!state.published_digest.empty()) {
            wanted.push_back({state.number, state.published_digest});
            published.insert(fold_case(state.number));
        }
    for (const kept_picture& kept : step.kept_pictures)
        if (!published.contains(fold_case(kept.number)))
            wanted.push_back(kept);
    return bring_back_pictures(*list.pictures, list.records, wanted, list.data_dir,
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
    count_change(list, step.own, backwards);
    if (!step.products.empty()) {
        apply(pair_of(*moved), step.products);
        count_change(*moved, step.products, backwards);
    }
    std::vector<std::string> lost = put_pictures_back(list, step, backwards);
    list.box.select(backwards ? step.focus_before : step.focus_after);
    return {step_result::done, std::move(lost)};
}

QString caption(const QString& verb, const history_step* step) {
    return step ? verb + QStringLiteral(": ") + to_qt(step->what) : verb;
}

// The entries [first, first + count) as the lists hold them now.
std::vector<list_entry> entries_at(const catalogue_list& list, int first, int count) {
    std::vector<list_entry> entries;
    for (int i = first; i < first + count; ++i)
        entries.push_back({std::string(list.records.get(i)), list.box.get(i)});
    return entries;
}

// The entries an operation of this kind may change, from the selection and
// the length before it: [first, first + count).
std::pair<int, int> reach_of(list_operation kind, int selected, int count) {
    switch (kind) {
    case list_operation::create:
        return {count, 0};
    case list_operation::edit:
    case list_operation::remove:
        return selected >= 0 ? std::pair(selected, 1) : std::pair(0, 0);
    case list_operation::up:
        return selected > 0 ? std::pair(selected - 1, 2) : std::pair(0, 0);
    case list_operation::down:
        return selected >= 0 && selected + 1 < count ? std::pair(selected, 2) : std::pair(0, 0);
    }
    return {0, 0};
}

// The entries that differ between `before` (the lists' entries from `first`
// on before the operation) and the entries there now, `grown` more or fewer:
// the region between their common start and their common end.
list_change change_from(const catalogue_list& list, int first, std::vector<list_entry> before,
                        int grown) {
    const int after_count = std::max(0, static_cast<int>(before.size()) + grown);
    if (first + after_count > list.records.count() || list.records.count() != list.box.count())
        throw index_error(first + after_count);
    std::vector<list_entry> after = entries_at(list, first, after_count);
    std::size_t start = 0;
    while (start < before.size() && start < after.size() && before[start] == after[start])
        ++start;
    std::size_t end = 0;
    while (end < before.size() - start && end < after.size() - start &&
           before[before.size() - 1 - end] == after[after.size() - 1 - end])
        ++end;
    if (start == before.size() && start == after.size())
        return {};
    list_region region{first + static_cast<int>(start), {}, {}};
    region.before.assign(std::make_move_iterator(before.begin() + static_cast<long>(start)),
                         std::make_move_iterator(before.end() - static_cast<long>(end)));
    region.after.assign(std::make_move_iterator(after.begin() + static_cast<long>(start)),
                        std::make_move_iterator(after.end() - static_cast<long>(end)));
    return {std::move(region)};
}

// What an operation on entries known beforehand did: the runs of entries it
// replaced, and the entries it appended.
list_change change_of_entries(const catalogue_list& list, const std::vector<int>& touched,
                              std::vector<std::vector<list_entry>> before, int count_before) {
    list_change change;
    for (std::size_t k = 0; k < touched.size(); ++k) {
        list_change part = change_from(list, touched[k], std::move(before[k]), 0);
        change.insert(change.end(), part.begin(), part.end());
    }
    const int appended = list.records.count() - count_before;
    if (appended > 0)
        change.push_back({count_before, {}, entries_at(list, count_before, appended)});
    return change;
}

// What an operation may change in the other list of its step.
enum class other_reach {
    none,
    users, // the products in the selected category (its edit may renumber them)
    anything,
};

// The products whose category is the selected category line's key.
std::vector<int> users_of_selected(const catalogue_list& categories,
                                   const catalogue_list& products) {
    const int selected = categories.box.selected();
    if (selected < 0)
        return {};
    const std::string key = category_key_of(categories.box.get(selected));
    std::vector<int> users;
    for (int i = 0; i < products.records.count(); ++i)
        if (product_category_of(products.records.get(i)) == key)
            users.push_back(i);
    return users;
}

// The step of an operation whose changes of the own list are known: the
// pictures it changed (from their journal), the entries of the other list it
// took along (read before it: the users of a category as such, anything as
// the whole list).
struct step_recorder {
    const catalogue_list& list;
    list_history& history;
    const catalogue_list* moved;
    std::optional<list_contents> moved_before;
    std::optional<std::vector<int>> users;
    std::vector<std::vector<list_entry>> users_before;
    int moved_count = 0;
    int selected_before;

    step_recorder(const catalogue_list& list_, list_history& history_, const catalogue_list* moved_,
                  other_reach reach)
        : list(list_), history(history_), moved(moved_), selected_before(list_.box.selected()) {
        if (moved && reach == other_reach::users) {
            users = users_of_selected(list, *moved);
            for (const int i : *users)
                users_before.push_back(entries_at(*moved, i, 1));
            moved_count = moved->records.count();
        } else if (moved && reach == other_reach::anything) {
            moved_before = contents_of(pair_of(*moved));
        }
        if (list.pictures)
            list.pictures->start_journal();
    }

    void record(list_change own, std::string what, int focus_after) {
        history_step step;
        step.own = std::move(own);
        count_change(list, step.own, false);
        if (users)
            step.products = change_of_entries(*moved, *users, std::move(users_before), moved_count);
        else if (moved_before)
            step.products = difference(*moved_before, contents_of(pair_of(*moved)));
        if (moved)
            count_change(*moved, step.products, false);
        if (list.pictures) {
            release_pictures(list, step.own, false);
            std::vector<picture_state> before = list.pictures->take_journal();
            std::vector<std::string> numbers;
            for (const picture_state& state : before)
                numbers.push_back(state.number);
            std::vector<picture_state> after = states_of(*list.pictures, numbers);
            if (before != after) {
                step.pictures_before = std::move(before);
                step.pictures_after = std::move(after);
                step.kept_pictures = kept_pictures_of(list.data_dir, numbers);
            }
        }
        if (step.empty())
            return;
        step.focus_before = selected_before;
        step.focus_after = focus_after;
        step.what = std::move(what);
        history.push(std::move(step));
    }
};

// Runs the operation; records its step also when it fails halfway.
void run_recorded(const std::function<void()>& operation, const std::function<void()>& record) {
    try {
        operation();
    } catch (...) {
        record();
        throw;
    }
    record();
}

} // namespace

// Only a category's edit can give its products a new key.
void record_operation(const catalogue_list& list, list_history& history, list_operation kind,
                      const std::function<void()>& operation, const catalogue_list* moved) {
    step_recorder recorder(list, history, moved,
                           kind == list_operation::edit ? other_reach::users : other_reach::none);
    const int count_before = list.records.count();
    const auto [first, reach] = reach_of(kind, recorder.selected_before, count_before);
    std::vector<list_entry> before = entries_at(list, first, reach);
    const std::string title_before = title_of(list, recorder.selected_before);
    // A structured binding is captured by name (Clang 14 takes no binding in [&]).
    run_recorded(operation, [&, first = first] {
        const bool created = kind == list_operation::create;
        const int last = list.records.count() - 1;
        list_change own =
            change_from(list, first, std::move(before), list.records.count() - count_before);
        const std::string title = created ? title_of(list, last) : title_before;
        recorder.record(std::move(own), from_qt(operation_words(list, kind)) + title,
                        created ? last : list.box.selected());
    });
}

void record_entries_operation(const catalogue_list& list, list_history& history,
                              const std::string& what, std::vector<int> touched,
                              const std::function<void()>& operation, const catalogue_list* moved) {
    std::sort(touched.begin(), touched.end());
    touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
    if (!touched.empty() && (touched.front() < 0 || touched.back() >= list.records.count()))
        throw index_error(touched.front() < 0 ? touched.front() : touched.back());
    step_recorder recorder(list, history, moved, other_reach::anything);
    const int count_before = list.records.count();
    std::vector<std::vector<list_entry>> before;
    for (const int i : touched)
        before.push_back(entries_at(list, i, 1));
    run_recorded(operation, [&] {
        recorder.record(change_of_entries(list, touched, std::move(before), count_before), what,
                        list.box.selected());
    });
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
    if (!history.next_undo() && history.dropped())
        return QStringLiteral("Rückgängig: nichts mehr (ältere Schritte sind verworfen)");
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
