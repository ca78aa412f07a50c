#pragma once
// A list box as a model/view list of 8-bit entries, so that 100,000 entries
// load and scroll at once: only the rows on screen are turned into text.
// Implements the core's list_box operations.

#include "catalogue/list_box.h"
#include "catalogue/list_lines.h"

#include <QAbstractListModel>
#include <QListView>
#include <QString>

#include <map>
#include <string>

namespace korvana {

class list_box_model : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    const list_lines& entries() const { return entries_; }
    void set_entries(list_lines entries);
    void put(int i, std::string text);
    void add(std::string text);
    void insert(int i, std::string text);
    void erase(int i);

    const std::map<int, QString>& marks() const { return marks_; }
    void set_marks(std::map<int, QString> marks);

private:
    QVariant mark_icon(int row) const;

    list_lines entries_;
    std::map<int, QString> marks_; // entry index -> why it is marked
};

// The entries are exactly the lines it was given, index-aligned with the
// records: a list line is built once, at start-up or by a dialog (the two forms
// differ for long numbers), so it cannot be rebuilt from its record.
class list_box_view : public QListView, public list_box {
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

    // Warning marks beside entries, apart from their texts: entry index ->
    // why it is marked, shown as a small warning icon with that tooltip.
    // Replaces every mark; the owner renews them when the entries change.
    void set_marks(std::map<int, QString> marks) { model_->set_marks(std::move(marks)); }
    const std::map<int, QString>& marks() const { return model_->marks(); }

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
