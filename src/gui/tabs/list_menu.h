#pragma once
// The context menu of a list tab's list: the entry's buttons and the tab's
// undo and redo, each disabled where it cannot act.

#include "catalogue/list_history.h"

#include <QString>

#include <functional>
#include <vector>

class QPoint;
class QPushButton;

namespace korvana {

class list_box_view;

// An entry of the tab's own, below the others.
struct list_menu_entry {
    QString text;
    std::function<void()> run;
};

struct list_menu {
    QPushButton& edit;
    QPushButton& remove;
    QPushButton& up;
    QPushButton& down;
    const list_history& history;
    std::function<void()> undo, redo;
    // Further buttons of the tab, each an entry named as its button.
    std::vector<QPushButton*> buttons = {};
    std::vector<list_menu_entry> more = {};
};

// Shows the menu at `at` (the list's viewport coordinates) until it closes
// and runs the chosen entry: a button entry clicks its button.
void show_list_menu(list_box_view& box, const QPoint& at, const list_menu& menu);

// The list opens its context menu on `open` (right click or the menu key).
void open_menu_on_request(list_box_view& box, const std::function<void(const QPoint&)>& open);

} // namespace korvana
