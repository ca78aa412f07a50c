/*
 * A single-selection list box of text lines over a small model, with an optional warning mark for
 * each row. Changes go through the view, which checks the index, lets the model announce the
 * change to Qt and then emits its own signals. The flag programmatic_ is up while code changes the
 * selection, so that user_selection_changed stands for the user's choices alone. Keys pick a first
 * entry, choose one or ask for its deletion.
 */
#include "widgets/list_box_view.h"

#include "platform/widget_text.h"
#include "store/error.h"

#include <QIcon>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QPainter>
#include <QPixmap>
#include <QPolygonF>

namespace korvana {
namespace {

constexpr int mark_side = 14;

bool is_moving_key(int key) {
    switch (key) {
    case Qt::Key_Down:
    case Qt::Key_Up:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageDown:
    case Qt::Key_PageUp:
        return true;
    default:
        return false;
    }
}

bool is_enter_key(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// An amber triangle with a dark exclamation mark.
QIcon warning_mark() {
    QPixmap mark(mark_side, mark_side);
    mark.fill(Qt::transparent);
    QPainter painter(&mark);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(150, 90, 0), 1));
    painter.setBrush(QColor(250, 175, 20));
    painter.drawPolygon(QPolygonF({QPointF(7, 0.5), QPointF(13.5, 13), QPointF(0.5, 13)}));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(40, 30, 0));
    painter.drawRect(QRectF(6.2, 4, 1.6, 5));
    painter.drawRect(QRectF(6.2, 10, 1.6, 1.6));
    return QIcon(mark);
}

// Keeps the unmarked entries' texts in line with the marked ones.
QIcon no_mark() {
    QPixmap blank(mark_side, mark_side);
    blank.fill(Qt::transparent);
    return QIcon(blank);
}

} // namespace

int list_box_model::rowCount(const QModelIndex& parent) const {
    // The list is flat: only the invisible root has rows, an entry has none.
    return parent.isValid() ? 0 : entries_.count();
}

QModelIndex list_box_model::index(int row, int column, const QModelIndex& parent) const {
    if (parent.isValid() || column != 0 || row < 0 || row >= entries_.count())
        return {};
    return createIndex(row, 0);
}

QVariant list_box_model::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return to_qt(entries_.get(index.row()));
    case Qt::DecorationRole:
        return mark_icon(index.row());
    case Qt::ToolTipRole: {
        const QString mark = mark_of(index.row());
        return mark.isEmpty() ? QVariant() : QVariant(mark);
    }
    default:
        return {};
    }
}

// No icons at all while nothing is marked.
QVariant list_box_model::mark_icon(int row) const {
    // Built at the first call and then shared, since pixmaps need a running application and would
    // be costly to draw for each row.
    static const QIcon marked = warning_mark();
    static const QIcon unmarked = no_mark();
    if (!any_marks())
        return {};
    return mark_of(row).isEmpty() ? unmarked : marked;
}

void list_box_model::set_marks(std::function<QString(int)> mark_of, std::function<bool()> any) {
    mark_of_ = std::move(mark_of);
    any_ = std::move(any);
    // The marks are computed on demand, so the rows must be told to ask again for icon and tool
    // tip; an empty list has no first and last index to name.
    if (rowCount() > 0)
        emit dataChanged(index(0), index(rowCount() - 1), {Qt::DecorationRole, Qt::ToolTipRole});
}

void list_box_model::set_entries(list_lines entries) {
    beginResetModel();
    entries_ = std::move(entries);
    endResetModel();
}

void list_box_model::put(int i, std::string text) {
    entries_.put(i, std::move(text));
    const auto at = index(i);
    emit dataChanged(at, at, {Qt::DisplayRole});
}

void list_box_model::add(std::string text) {
    const int row = rowCount();
    // The new row takes the number of the old count: with 3 entries it is row 3. Qt requires the
    // announcement before the entries change and the end call after it.
    beginInsertRows({}, row, row);
    entries_.add(std::move(text));
    endInsertRows();
}

void list_box_model::insert(int i, std::string text) {
    beginInsertRows({}, i, i);
    entries_.insert(i, std::move(text));
    endInsertRows();
}

void list_box_model::erase(int i) {
    beginRemoveRows({}, i, i);
    entries_.erase(i);
    endRemoveRows();
}

list_box_view::list_box_view(QWidget* parent)
    : uniform_list_view(parent), model_(new list_box_model(this)) {
    setModel(model_);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Must come after setModel, which gives the view a new selection model; a connection made
    // earlier would listen to the old one.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &list_box_view::on_selection_changed);
}

void list_box_view::on_selection_changed() {
    emit selection_changed();
    if (!programmatic_)
        emit user_selection_changed();
}

void list_box_view::keyPressEvent(QKeyEvent* event) {
    // The arrow and Enter keys of the number pad carry the keypad modifier, which must not count
    // as a held key.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    // With nothing selected, a moving key picks the first entry whichever way it points: in a list
    // of 5, End also selects row 0. The flag is down here, so this counts as the user's choice.
    if (plain && is_moving_key(event->key()) && selected() < 0 && count() > 0) {
        const auto first = model_->index(0);
        selectionModel()->setCurrentIndex(first, QItemSelectionModel::ClearAndSelect);
        scrollTo(first);
        event->accept();
        return;
    }
    // Enter is taken only while something listens to entry_chosen; otherwise it goes on to the
    // base class. Delete below works the same way.
    if (plain && is_enter_key(event->key()) && selected() >= 0 &&
        isSignalConnected(QMetaMethod::fromSignal(&list_box_view::entry_chosen))) {
        event->accept();
        emit entry_chosen();
        return;
    }
    if (plain && event->key() == Qt::Key_Delete && selected() >= 0 &&
        isSignalConnected(QMetaMethod::fromSignal(&list_box_view::entry_delete_requested))) {
        event->accept();
        emit entry_delete_requested();
        return;
    }
    uniform_list_view::keyPressEvent(event);
}

int list_box_view::count() const {
    return model_->rowCount();
}

std::string list_box_view::get(int i) const {
    if (i < 0 || i >= count())
        throw index_error(i);
    return model_->entries().get(i);
}

void list_box_view::put(int i, std::string text) {
    if (i < 0 || i >= count())
        throw index_error(i);
    model_->put(i, std::move(text));
    emit entries_changed();
}

void list_box_view::add(std::string text) {
    model_->add(std::move(text));
    emit entries_changed();
}

void list_box_view::insert(int i, std::string text) {
    // Here i may equal the count, which inserts behind the last entry.
    if (i < 0 || i > count())
        throw index_error(i);
    model_->insert(i, std::move(text));
    emit entries_changed();
}

void list_box_view::erase(int i) {
    if (i < 0 || i >= count())
        return;
    // Has to be read before the removal, after which the selection has already moved or gone.
    const bool was_selected = i == selected();
    programmatic_ = true;
    model_->erase(i);
    // Qt may move the current row to a neighbour when it is removed; this leaves nothing selected
    // instead.
    if (was_selected)
        select(-1);
    programmatic_ = false;
    // Emitted by hand because the selected number can change without the selection doing so: with
    // row 5 selected, erasing row 2 makes it row 4, and Qt reports no selection change.
    emit selection_changed();
    emit entries_changed();
}

int list_box_view::selected() const {
    const auto rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void list_box_view::select(int i) {
    // The former value is restored at the end, so a call from within set_entries or erase does not
    // lower the flag too early.
    const bool outer = programmatic_;
    programmatic_ = true;
    if (i < 0 || i >= count()) {
        selectionModel()->clearSelection();
        // Clearing the selection leaves the current index in place, so it is reset separately,
        // without touching the selection again.
        selectionModel()->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
    } else {
        const auto at = model_->index(i);
        selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect);
        scrollTo(at);
    }
    programmatic_ = outer;
}

void list_box_view::set_entries(list_lines entries) {
    const bool outer = programmatic_;
    programmatic_ = true;
    model_->set_entries(std::move(entries));
    select(-1);
    programmatic_ = outer;
    // A model reset drops the selection without a selectionChanged signal, so listeners are told
    // here. Unlike the single edits above, replacing the whole list does not emit entries_changed.
    emit selection_changed();
}

} // namespace korvana
