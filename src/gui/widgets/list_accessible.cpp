/*
 * Presents a list view to assistive technology as a list with one child per row. The factory makes
 * the list's interface, which makes a row's interface when it is first asked for and keeps its id
 * by row number. Rows inserted, removed, reset or laid out anew make those numbers stale, so the
 * model's signals throw the kept entries away and later queries build fresh ones.
 */
#include "widgets/list_accessible.h"

#include "widgets/uniform_list_view.h"

#include <QAbstractItemModel>
#include <QItemSelectionModel>
#include <QPointer>

#include <utility>

namespace korvana {
namespace {

// One row of the list, known only by its number. Text, place and state are read from the view at
// each call, so changed text needs no update here. The guarded view pointer turns null when the
// view is destroyed, which makes the entry invalid.
class entry_accessible : public QAccessibleInterface {
public:
    entry_accessible(uniform_list_view* view, int row) : view_(view), row_(row) {}

    bool isValid() const override { return view_ && index().isValid(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return view_ ? view_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(view_);
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text kind) const override {
        if (!isValid())
            return {};
        switch (kind) {
        case QAccessible::Name:
            return index().data(Qt::DisplayRole).toString();
        case QAccessible::Description:
            return index().data(Qt::ToolTipRole).toString();
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid())
            return {};
        // visualRect is in viewport coordinates, while accessibility clients expect screen
        // coordinates.
        const QRect shown = view_->visualRect(index());
        return QRect(view_->viewport()->mapToGlobal(shown.topLeft()), shown.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.selectable = true;
        state.focusable = true;
        if (!isValid())
            return state;
        state.selected = view_->selectionModel()->isSelected(index());
        state.focused = view_->hasFocus() && view_->currentIndex() == index();
        // An entry scrolled out of the viewport still exists as a child but is reported as
        // invisible.
        state.invisible = !view_->viewport()->rect().intersects(view_->visualRect(index()));
        return state;
    }
    int row() const { return row_; }

private:
    QModelIndex index() const {
        return view_->model() ? view_->model()->index(row_, 0, view_->rootIndex()) : QModelIndex();
    }

    QPointer<uniform_list_view> view_;
    int row_;
};

} // namespace

list_accessible::list_accessible(uniform_list_view* view)
    : QAccessibleWidget(view, QAccessible::List) {
    QAbstractItemModel* model = view->model();
    if (!model)
        return;
    const auto forget = [this] { forget_entries(); };
    // The connections end with the view, but the lambda holds this interface, which may go first;
    // they are kept so that the destructor can cut them.
    watching_ = {
        QObject::connect(model, &QAbstractItemModel::rowsInserted, view, forget),
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, view, forget),
        QObject::connect(model, &QAbstractItemModel::modelReset, view, forget),
        QObject::connect(model, &QAbstractItemModel::layoutChanged, view, forget),
    };
}

list_accessible::~list_accessible() {
    for (const auto& connection : watching_)
        QObject::disconnect(connection);
    forget_entries();
}

uniform_list_view* list_accessible::view() const {
    return static_cast<uniform_list_view*>(widget());
}

int list_accessible::childCount() const {
    return view()->model() ? view()->model()->rowCount(view()->rootIndex()) : 0;
}

QAccessibleInterface* list_accessible::child(int index) const {
    if (index < 0 || index >= childCount())
        return nullptr;
    // The same row yields the same interface until the entries are forgotten, so a client can
    // compare the pointers it gets.
    const auto known = entries_.constFind(index);
    if (known != entries_.constEnd())
        return QAccessible::accessibleInterface(*known);
    auto* entry = new entry_accessible(view(), index);
    // Registering hands the entry over to QAccessible, which owns it from then on; only the id is
    // kept, and forget_entries deletes through it.
    entries_.insert(index, QAccessible::registerAccessibleInterface(entry));
    return entry;
}

int list_accessible::indexOfChild(const QAccessibleInterface* child) const {
    // The cast refuses interfaces of other kinds, and a null child, with -1.
    const auto* entry = dynamic_cast<const entry_accessible*>(child);
    return entry && entry->isValid() ? entry->row() : -1;
}

QAccessibleInterface* list_accessible::childAt(int x, int y) const {
    // The point comes in screen coordinates; indexAt wants them relative to the viewport. A point
    // below the last row finds no index and gives null.
    const QModelIndex index = view()->indexAt(view()->viewport()->mapFromGlobal(QPoint(x, y)));
    return index.isValid() ? child(index.row()) : nullptr;
}

QAccessibleInterface* list_accessible::focusChild() const {
    const QModelIndex current = view()->currentIndex();
    return view()->hasFocus() && current.isValid() ? child(current.row()) : nullptr;
}

void list_accessible::forget_entries() {
    // Deleting by id destroys the interfaces QAccessible owns; clearing the hash alone would leave
    // them registered under outdated rows.
    for (const QAccessible::Id id : std::as_const(entries_))
        QAccessible::deleteAccessibleInterface(id);
    entries_.clear();
}

QAccessibleInterface* list_accessible::make(const QString& class_name, QObject* object) {
    // Qt asks its factories for an object's class name and then for those of its base classes, so
    // a derived view is still matched when the base name comes up.
    if (class_name != QLatin1String(uniform_list_view::staticMetaObject.className()))
        return nullptr;
    auto* view = qobject_cast<uniform_list_view*>(object);
    return view ? new list_accessible(view) : nullptr;
}

} // namespace korvana
