/*
 * Shows a one-column model in rows of one common size, so that places come from arithmetic instead
 * of a layout per row. row_size measures a single entry and caches it; hit tests, drawing and the
 * scroll range are worked out from it and from verticalOffset, which is in pixels whichever unit
 * the scroll bar counts in. Changes to the model, font or style drop the cache before
 * updateGeometries sets the range. Redrawing is kept small: inserted or removed rows scroll the
 * pixels already there, and focus or activation redraws the selected and current rows.
 */
#include "widgets/uniform_list_view.h"

#include "widgets/list_accessible.h"

#include <QAccessible>
#include <QCursor>
#include <QEvent>
#include <QItemSelection>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

#include <QStyleOptionSlider>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <optional>

namespace korvana {
namespace {

// A scroll bar that is drawn anew after a change of its range only when the
// change shows: a row more or less in a long list moves the slider by less
// than a pixel.
class range_scroll_bar : public QScrollBar {
public:
    using QScrollBar::QScrollBar;

protected:
    void sliderChange(SliderChange change) override {
        // drawn_ is empty until the first painting, so a change before that is passed on.
        // sliderChange is called after the range is stored, so look() sees the new one.
        if (change == SliderRangeChange && look() == drawn_)
            return;
        QScrollBar::sliderChange(change);
    }
    void paintEvent(QPaintEvent* event) override {
        drawn_ = look();
        QScrollBar::paintEvent(event);
    }

private:
    // What a range decides of the drawing: the slider's place and whether
    // it stands at either end.
    struct appearance {
        QRect slider;
        bool at_start = false, at_end = false;
        friend bool operator==(const appearance&, const appearance&) = default;
    };
    appearance look() const {
        QStyleOptionSlider option;
        initStyleOption(&option);
        return {style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider,
                                        this),
                option.sliderPosition == option.minimum, option.sliderPosition == option.maximum};
    }

    std::optional<appearance> drawn_;
};

} // namespace

uniform_list_view::uniform_list_view(QWidget* parent) : QAbstractItemView(parent) {
    // A function's static is initialised once, so the factory is installed with the first view and
    // not again.
    static const bool accessible = (QAccessible::installFactory(&list_accessible::make), true);
    (void)accessible;
    setVerticalScrollBar(new range_scroll_bar(Qt::Vertical, this));
}

void uniform_list_view::setModel(QAbstractItemModel* model) {
    // Also drops the lambda connected below, so that a model no longer shown cannot move rows
    // here.
    if (this->model())
        disconnect(this->model(), nullptr, this, nullptr);
    QAbstractItemView::setModel(model);
    if (model)
        connect(model, &QAbstractItemModel::rowsRemoved, this,
                [this](const QModelIndex& parent, int start, int end) {
                    // The count is negative for a removal: rows 3 to 5 give 3 - 5 - 1 = -3.
                    if (parent == rootIndex())
                        rows_moved(start, start - end - 1);
                });
    rows_changed();
}

int uniform_list_view::rows() const {
    return model() ? model()->rowCount(rootIndex()) : 0;
}

QModelIndex uniform_list_view::index_of(int row) const {
    return model()->index(row, 0, rootIndex());
}

QSize uniform_list_view::row_size() const {
    // An invalid size marks an empty cache. The last entry stands for all, and an empty list falls
    // back on the font's height.
    if (!row_size_.isValid()) {
        const int count = rows();
        QSize size(0, fontMetrics().height());
        if (count > 0) {
            QStyleOptionViewItem option;
            initViewItemOption(&option);
            const QModelIndex last = index_of(count - 1);
            size = itemDelegateForIndex(last)->sizeHint(option, last);
        }
        // At least 1 high, because row_at and rows_per_page divide by it.
        row_size_ = QSize(std::max(size.width(), 0), std::max(size.height(), 1));
    }
    return row_size_;
}

int uniform_list_view::row_height() const {
    return row_size().height();
}

int uniform_list_view::row_width() const {
    return std::max(row_size().width(), viewport()->width());
}

int uniform_list_view::rows_per_page() const {
    return std::max(1, viewport()->height() / row_height());
}

int uniform_list_view::row_at(int y) const {
    // Wide arithmetic keeps y plus a large offset from overflowing. The negative case is tested
    // first because division rounds towards 0: -5 / 20 would give row 0. With offset 100 and
    // height 20, y 45 is in row 145 / 20 = 7.
    const long long at = static_cast<long long>(y) + verticalOffset();
    if (at < 0)
        return -1;
    const long long row = at / row_height();
    return row < rows() ? static_cast<int>(row) : -1;
}

QModelIndex uniform_list_view::indexAt(const QPoint& point) const {
    const int row = row_at(point.y());
    if (row < 0)
        return {};
    const QModelIndex index = index_of(row);
    return visualRect(index).contains(point) ? index : QModelIndex();
}

QRect uniform_list_view::visualRect(const QModelIndex& index) const {
    if (!index.isValid() || index.parent() != rootIndex() || index.column() != 0)
        return {};
    const int height = row_height();
    return QRect(-horizontalOffset(), index.row() * height - verticalOffset(), row_width(), height);
}

void uniform_list_view::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (!index.isValid())
        return;
    updateGeometries(); // the range may not have followed the rows yet
    const int row = index.row();
    const int height = row_height();
    const int page = per_item() ? rows_per_page() : viewport()->height();
    const int top = per_item() ? row : row * height;
    // Both are scroll values: `top` puts the row first, `bottom` puts it last. Counting items with
    // 5 to a page, row 12 has 12 and 8; from value 3 EnsureVisible goes to 8 and shows rows 8 to
    // 12. A negative value is cut to 0 by the bar.
    const int bottom = per_item() ? row - page + 1 : (row + 1) * height - page;
    QScrollBar* bar = verticalScrollBar();
    int value = bar->value();
    switch (hint) {
    case PositionAtTop:
        value = top;
        break;
    case PositionAtBottom:
        value = bottom;
        break;
    case PositionAtCenter:
        value = (top + bottom) / 2;
        break;
    case EnsureVisible:
        if (top < value)
            value = top;
        else if (bottom > value)
            value = bottom;
        break;
    }
    bar->setValue(value);
}

void uniform_list_view::reset() {
    QAbstractItemView::reset();
    rows_changed();
}

QModelIndex uniform_list_view::moveCursor(CursorAction action, Qt::KeyboardModifiers) {
    const int count = rows();
    if (count == 0)
        return {};
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return index_of(0);
    const int row = current.row();
    // One row less than a page, so the row at the edge stays in sight; at least 1, or the page
    // keys would do nothing in a very low view.
    const int page = std::max(1, rows_per_page() - 1);
    int to = row;
    switch (action) {
    case MoveUp:
    case MovePrevious:
        to = row - 1;
        break;
    case MoveDown:
    case MoveNext:
        to = row + 1;
        break;
    case MoveHome:
        to = 0;
        break;
    case MoveEnd:
        to = count - 1;
        break;
    case MovePageUp:
        to = row - page;
        break;
    case MovePageDown:
        to = row + page;
        break;
    case MoveLeft:
    case MoveRight:
        break;
    }
    return index_of(std::clamp(to, 0, count - 1));
}

int uniform_list_view::horizontalOffset() const {
    return horizontalScrollBar()->value();
}

int uniform_list_view::verticalOffset() const {
    const int value = verticalScrollBar()->value();
    return per_item() ? value * row_height() : value;
}

bool uniform_list_view::isIndexHidden(const QModelIndex&) const {
    return false;
}

void uniform_list_view::setSelection(const QRect& rect,
                                     QItemSelectionModel::SelectionFlags command) {
    const QRect area = rect.normalized();
    const int count = rows();
    const long long first = (static_cast<long long>(area.top()) + verticalOffset()) / row_height();
    const long long last =
        (static_cast<long long>(area.bottom()) + verticalOffset()) / row_height();
    QItemSelection selection;
    // The area's bottom is tested in pixels, since a bottom of -5 would divide to row 0 and select
    // it. An empty selection is still passed on, so a command that clears takes effect.
    if (count > 0 && area.bottom() + verticalOffset() >= 0 && first < count) {
        const int from = static_cast<int>(std::max(first, 0LL));
        const int to = static_cast<int>(std::min(last, static_cast<long long>(count - 1)));
        selection.select(index_of(from), index_of(to));
    }
    selectionModel()->select(selection, command);
}

QRegion uniform_list_view::visualRegionForSelection(const QItemSelection& selection) const {
    QRegion region;
    for (const QItemSelectionRange& range : selection) {
        if (range.parent() != rootIndex() || range.left() > 0)
            continue;
        const QRect top = visualRect(index_of(range.top()));
        const QRect bottom = visualRect(index_of(range.bottom()));
        // The rows of a range are adjacent, so one rectangle from the first to the last covers
        // them.
        region += QRect(top.topLeft(), bottom.bottomRight()).intersected(viewport()->rect());
    }
    return region;
}

void uniform_list_view::initViewItemOption(QStyleOptionViewItem* option) const {
    QAbstractItemView::initViewItemOption(option);
    if (!iconSize().isValid()) {
        const int side = style()->pixelMetric(QStyle::PM_ListViewIconSize, nullptr, this);
        option->decorationSize = QSize(side, side);
    }
    option->decorationPosition = QStyleOptionViewItem::Left;
}

void uniform_list_view::updateGeometries() {
    const int count = rows();
    const int height = row_height();
    QScrollBar* bar = verticalScrollBar();
    if (per_item()) {
        const int page = rows_per_page();
        bar->setSingleStep(1);
        bar->setPageStep(page);
        // 100 rows with 5 to a page give 0 to 95; a list shorter than a page gives 0 to 0.
        bar->setRange(0, std::max(0, count - page));
    } else {
        const int page = viewport()->height();
        bar->setSingleStep(height);
        bar->setPageStep(page);
        // In pixels, 100 rows of 20 in a height of 105 give 0 to 1895. The product is wide because
        // a long list can exceed int; the clamp brings it back into range.
        bar->setRange(0, static_cast<int>(
                             std::clamp(static_cast<long long>(count) * height - page, 0LL,
                                        static_cast<long long>(std::numeric_limits<int>::max()))));
    }
    QScrollBar* across = horizontalScrollBar();
    across->setSingleStep(height);
    across->setPageStep(viewport()->width());
    across->setRange(0, std::max(0, row_size().width() - viewport()->width()));
    QAbstractItemView::updateGeometries();
}

void uniform_list_view::paintEvent(QPaintEvent* event) {
    const int count = rows();
    if (count == 0 || !itemDelegate())
        return;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QStyle::State state = option.state;
    const bool enabled = (state & QStyle::State_Enabled) != 0;
    const QModelIndex current = currentIndex();
    const bool focus = (hasFocus() || viewport()->hasFocus()) && current.isValid();
    const QModelIndex hover = viewport()->underMouse()
                                  ? indexAt(viewport()->mapFromGlobal(QCursor::pos()))
                                  : QModelIndex();
    // The rows of each part of the region once each, top to bottom: a row
    // drawn twice would darken its antialiased text.
    int next = 0;
    QPainter painter(viewport());
    for (const QRect& area : event->region()) {
        int first = row_at(area.top());
        // row_at gives -1 on both sides: above the first row drawing starts at 0, below the last
        // it starts at count, which leaves nothing to draw.
        if (first < 0)
            first = area.top() + verticalOffset() < 0 ? 0 : count;
        int last = row_at(area.bottom());
        if (last < 0)
            last = count - 1;
        for (int row = std::max(first, next); row <= last; ++row) {
            const QModelIndex index = index_of(row);
            option.rect = visualRect(index);
            // `option` is reused, so the state starts afresh for each row. In an enabled view the
            // palette group is likewise set either way, or a disabled entry would grey those after
            // it.
            option.state = state;
            if (selectionModel()->isSelected(index))
                option.state |= QStyle::State_Selected;
            if (enabled) {
                const bool on = (model()->flags(index) & Qt::ItemIsEnabled) != 0;
                option.state.setFlag(QStyle::State_Enabled, on);
                option.palette.setCurrentColorGroup(on ? QPalette::Normal : QPalette::Disabled);
            }
            if (focus && index == current)
                option.state |= QStyle::State_HasFocus;
            option.state.setFlag(QStyle::State_MouseOver, index == hover);
            itemDelegateForIndex(index)->paint(&painter, option, index);
        }
        // If two parts both touch row 4, the first draws it and sets next to 5, so the second
        // begins at 5. The painter covers the whole region, so the single drawing fills both
        // parts.
        next = std::max(next, last + 1);
    }
}

void uniform_list_view::scrollContentsBy(int dx, int dy) {
    // The bar's step is one row here: from value 3 to 5, dy is -2 and becomes -40 pixels for rows
    // of 20.
    if (per_item())
        dy *= row_height();
    // Must come before the scroll, so that areas still waiting to be drawn move along with the
    // pixels.
    scrollDirtyRegion(dx, dy);
    viewport()->scroll(dx, dy);
}

void uniform_list_view::changeEvent(QEvent* event) {
    QAbstractItemView::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        rows_changed();
}

void uniform_list_view::update_marked_rows() {
    for (const QModelIndex& index : selectionModel()->selectedIndexes())
        viewport()->update(visualRect(index));
    if (currentIndex().isValid())
        viewport()->update(visualRect(currentIndex()));
}

// The window's activation shows in the selected and the current row; the
// others change with it only where the palette's groups differ, and then
// the viewport draws itself anew.
bool uniform_list_view::viewportEvent(QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::WindowActivate && type != QEvent::WindowDeactivate)
        return QAbstractItemView::viewportEvent(event);
    update_marked_rows();
    // Passes over QAbstractItemView's handling, which would redraw the whole viewport.
    return QAbstractScrollArea::viewportEvent(event);
}

void uniform_list_view::change_focus(const std::function<void()>& handling) {
    // The attribute is set directly because setUpdatesEnabled(true) would redraw the whole widget.
    // The former values are put back, so a list whose updates were already off stays that way.
    const bool list_quiet = testAttribute(Qt::WA_UpdatesDisabled);
    const bool rows_quiet = viewport()->testAttribute(Qt::WA_UpdatesDisabled);
    setAttribute(Qt::WA_UpdatesDisabled);
    viewport()->setAttribute(Qt::WA_UpdatesDisabled);
    handling();
    setAttribute(Qt::WA_UpdatesDisabled, list_quiet);
    viewport()->setAttribute(Qt::WA_UpdatesDisabled, rows_quiet);
    // Only after the attributes are restored, or these requests would be dropped. The region is
    // the frame: the rectangle without its contents.
    update(QRegion(rect()).subtracted(QRegion(contentsRect())));
    update_marked_rows();
}

void uniform_list_view::focusInEvent(QFocusEvent* event) {
    change_focus([&] { QAbstractItemView::focusInEvent(event); });
}

void uniform_list_view::focusOutEvent(QFocusEvent* event) {
    change_focus([&] { QAbstractItemView::focusOutEvent(event); });
}

void uniform_list_view::rowsInserted(const QModelIndex& parent, int start, int end) {
    QAbstractItemView::rowsInserted(parent, start, end);
    if (parent == rootIndex())
        rows_moved(start, end - start + 1);
}

// A changed entry may change the size of every row.
void uniform_list_view::dataChanged(const QModelIndex& top_left, const QModelIndex& bottom_right,
                                    const QList<int>& roles) {
    // The size from before is compared with a new measurement: only a difference needs the full
    // layout, otherwise the base class redraws the changed entries.
    const QSize before = row_size();
    row_size_ = QSize();
    if (row_size() != before) {
        updateGeometries();
        viewport()->update();
    }
    QAbstractItemView::dataChanged(top_left, bottom_right, roles);
}

void uniform_list_view::rows_changed() {
    row_size_ = QSize();
    updateGeometries();
    viewport()->update();
}

// The rows before `start` stay where they are; the rows after the change
// move by its height, their pixels with them (the scroll bar's range follows
// after that and may scroll the whole view). Everything is drawn anew when
// the row size changed, or under the mouse, whose row marks itself.
void uniform_list_view::rows_moved(int start, int count) {
    const QSize before = row_size();
    row_size_ = QSize();
    const int height = row_height();
    const QRect area = viewport()->rect();
    // Uses the scroll value from before the change. Inserting one row of 20 at row 7 with offset
    // 100 gives top 40 and shift 20: what lies from y 40 down moves 20 lower.
    const long long top = static_cast<long long>(start) * height - verticalOffset();
    const long long shift = static_cast<long long>(count) * height;
    if (row_size() != before || viewport()->underMouse()) {
        viewport()->update();
    } else if (top < area.height()) {
        // If the change begins above the viewport, the moving part starts at 0. A change that
        // begins below the viewport moves no pixel.
        const QRect moved(0, static_cast<int>(std::max(top, 0LL)), area.width(),
                          area.height() - static_cast<int>(std::max(top, 0LL)));
        if (std::abs(shift) < moved.height())
            viewport()->scroll(0, static_cast<int>(shift), moved);
        else
            viewport()->update(moved);
    }
    // Last, because the new range may cut the scroll value and scroll the view, while `top` was
    // worked out with the old value.
    updateGeometries();
}

} // namespace korvana
