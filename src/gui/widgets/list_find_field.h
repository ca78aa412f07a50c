#pragma once
// A find field for a list box: Ctrl+F within `scope` shows it at the bottom of
// the list, inside its frame (no control moves; the entries scroll above it,
// so a hit is never under it); typing selects the first entry whose number or
// name contains the text, F3 or Enter the next one, Escape closes it and
// leaves the selection as it is.

#include "catalogue/list_search.h"

#include <QLineEdit>

#include <optional>

class QTimer;

namespace korvana {

class list_box_view;

class list_find_field : public QLineEdit {
    Q_OBJECT
public:
    list_find_field(list_box_view& box, QWidget& scope);

    // Shows the field, its text selected, with the focus in it.
    void open();
    // Hides the field and gives the focus back to the list.
    void close_field();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Selects the first matching entry at or after `from`; a text without
    // a match keeps the selection and shows the field in red. A search that
    // takes longer than a part of a frame goes on in slices between events.
    void find_from(int from);
    // Typing: a longer text cannot match before the entry the shorter one
    // found, so the search goes on from there.
    void find_typed();
    void continue_search();
    void show_result(int found);

    struct running_search {
        line_search search;
        QString text;
        int from;
    };
    void place();
    // The longest form of the hint that fits the field's width.
    void fit_placeholder();

    list_box_view& box_;
    std::optional<running_search> running_;
    QTimer* next_slice_;
    QString last_text_; // the last text searched for, and its hit
    int last_hit_ = -1;
};

} // namespace korvana
