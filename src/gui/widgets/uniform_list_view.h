#pragma once
// A view of a flat model's first column as rows of one height, drawn and
// laid out as a QListView in list mode draws its items of uniform size. Every
// position follows from the row number, so inserting or removing a row costs
// the same at a million rows as at ten: nothing is laid out per row.

#include <QAbstractItemView>

#include <functional>

namespace korvana {

class uniform_list_view : public QAbstractItemView {
    Q_OBJECT
public:
    explicit uniform_list_view(QWidget* parent = nullptr);

    QModelIndex indexAt(const QPoint& point) const override;
    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    void reset() override;
    void setModel(QAbstractItemModel* model) override;

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex& index) const override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void initViewItemOption(QStyleOptionViewItem* option) const override;
    void updateGeometries() override;
    void paintEvent(QPaintEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void dataChanged(const QModelIndex& top_left, const QModelIndex& bottom_right,
                     const QList<int>& roles = {}) override;

private:
    void rows_changed();
    // Draws anew the rows that show the selection or the current entry.
    void update_marked_rows();
    // Runs the item view's handling of a change of the focus, which draws
    // every row anew, and draws the frame and the marked rows instead.
    void change_focus(const std::function<void()>& handling);
    // `count` rows were inserted (positive) or removed (negative) at `start`:
    // the rows after them are moved on screen, the rows they reach drawn anew.
    void rows_moved(int start, int count);
    int rows() const;
    // The size of a row: the last entry's size hint, as a list view of
    // uniform items takes it; computed again after any change.
    QSize row_size() const;
    int row_height() const;
    int row_width() const;
    // Rows wholly inside the viewport, at least 1.
    int rows_per_page() const;
    bool per_item() const { return verticalScrollMode() == ScrollPerItem; }
    int row_at(int y) const; // -1 outside the rows
    QModelIndex index_of(int row) const;

    mutable QSize row_size_;
};

} // namespace korvana
