#pragma once
// A list box as a model/view list of 8-bit entries, so that 100,000 entries
// load and scroll at once: only the rows on screen are turned into text.
// Implements the core's list_box operations.

#include "catalogue/list_box.h"
#include "catalogue/list_lines.h"
#include "widgets/uniform_list_view.h"

#include <QAbstractListModel>
#include <QString>

#include <functional>
#include <string>

namespace korvana {

class list_box_model : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex& parent = {}) const override;
    // Without the checks through the other virtual functions: the view asks
    // for every entry's index when it lays out the list.
    QModelIndex index(int row, int column = 0, const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    const list_lines& entries() const { return entries_; }
    void set_entries(list_lines entries);
    void put(int i, std::string text);
    void add(std::string text);
    void insert(int i, std::string text);
    void erase(int i);

    void set_marks(std::function<QString(int)> mark_of, std::function<bool()> any);
    bool any_marks() const { return any_ && any_(); }
    QString mark_of(int row) const { return any_marks() ? mark_of_(row) : QString(); }

private:
    QVariant mark_icon(int row) const;

    list_lines entries_;
    std::function<QString(int)> mark_of_; // entry index -> why it is marked
    std::function<bool()> any_;
};

// The entries are exactly the lines it was given, index-aligned with the
// records: a list line is built once, at start-up or by a dialog (the two forms
// differ for long numbers), so it cannot be rebuilt from its record.
class list_box_view : public uniform_list_view, public list_box {
    Q_OBJECT
public:
    explicit list_box_view(QWidget* parent = nullptr);

    int count() const override;
    std::string get(int i) const override;
    list_lines lines() const override { return model_->entries(); }
    void put(int i, std::string text) override;
    void add(std::string text) override;
    void insert(int i, std::string text) override;
    void erase(int i) override;
    int selected() const override;
    void select(int i) override;

    const list_lines& entries() const { return model_->entries(); }
    // Keeps the bottom `height` pixels inside the frame free of entries, for
    // a field shown there; scrolling then brings every entry above it. 0
    // gives the room back.
    void reserve_bottom(int height) { setViewportMargins(0, 0, 0, height); }
    // Replaces every entry; afterwards nothing is selected.
    void set_entries(list_lines entries);
    void copy_from(const list_box_view& other) { set_entries(other.entries()); }

    // Warning marks beside entries, apart from their texts: `mark_of` gives
    // why an entry is marked ("" for none), shown as a small warning icon
    // with that tooltip; asked only for the entries shown, and only while
    // `any` says some entry is marked. redraw_marks() draws the entries
    // shown anew when the marks may have changed.
    void set_marks(std::function<QString(int)> mark_of, std::function<bool()> any) {
        model_->set_marks(std::move(mark_of), std::move(any));
    }
    void redraw_marks() { viewport()->update(); }
    // Why entry i is marked; "" for none.
    QString mark_of(int i) const { return model_->mark_of(i); }
    bool any_marks() const { return model_->any_marks(); }

signals:
    // The user changed the selection with the mouse or the keyboard.
    void user_selection_changed();
    // The selection changed, by the user or the program.
    void selection_changed();
    // An entry was replaced, added or removed (not by set_entries).
    void entries_changed();
    // Enter or Return on the selected entry.
    void entry_chosen();
    // The Delete key on the selected entry.
    void entry_delete_requested();

protected:
    // As a Windows list box: with nothing selected, a moving key selects the
    // first entry; Enter passes on to the window unless entry_chosen is used,
    // Delete unless entry_delete_requested is.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void on_selection_changed();

    list_box_model* model_;
    bool programmatic_ = false;
};

} // namespace korvana
