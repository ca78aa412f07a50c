/*
 * Builds a list's context menu anew for each request, from the present state of the buttons and
 * the history. Button entries only click their button and so take the same path as the button
 * itself; undo, redo and the tab's further entries call their functions directly.
 */
#include "tabs/list_menu.h"

#include "tabs/list_undo.h"
#include "widgets/list_box_view.h"

#include <QMenu>
#include <QPushButton>

namespace korvana {
namespace {

// An entry's text as shown: "&" would mark the next letter as its key.
QString entry_text(QString text) {
    // Undo captions contain entry names, so "Tee & Kaffee" becomes "Tee && Kaffee" and is shown
    // with a single "&".
    return text.replace(QChar('&'), QStringLiteral("&&"));
}

void add_button_entry(QMenu& menu, const QString& text, QPushButton& button) {
    QAction* action = menu.addAction(entry_text(text));
    action->setEnabled(button.isEnabled());
    QObject::connect(action, &QAction::triggered, &button, &QAbstractButton::click);
}

void add_entry(QMenu& menu, const QString& text, bool enabled, const std::function<void()>& run) {
    QAction* action = menu.addAction(entry_text(text));
    action->setEnabled(enabled);
    // The menu is the connection's context, so the connection ends with it.
    QObject::connect(action, &QAction::triggered, &menu, run);
}

} // namespace

void show_list_menu(list_box_view& box, const QPoint& at, const list_menu& entries) {
    QMenu menu(&box);
    add_button_entry(menu, QStringLiteral("Bearbeiten"), entries.edit);
    add_button_entry(menu, QStringLiteral("Löschen"), entries.remove);
    add_button_entry(menu, QStringLiteral("Nach oben"), entries.up);
    add_button_entry(menu, QStringLiteral("Nach unten"), entries.down);
    for (QPushButton* button : entries.buttons)
        add_button_entry(menu, button->text(), *button);
    menu.addSeparator();
    // A null step means that there is nothing to undo, which disables the entry but keeps it
    // visible.
    add_entry(menu, undo_caption(entries.history), entries.history.next_undo() != nullptr,
              entries.undo);
    add_entry(menu, redo_caption(entries.history), entries.history.next_redo() != nullptr,
              entries.redo);
    if (!entries.more.empty())
        menu.addSeparator();
    for (const list_menu_entry& entry : entries.more)
        add_entry(menu, entry.text, true, entry.run);
    menu.exec(box.viewport()->mapToGlobal(at));
}

void open_menu_on_request(list_box_view& box, const std::function<void(const QPoint&)>& open) {
    // Qt emits customContextMenuRequested only under this policy.
    box.setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(&box, &QWidget::customContextMenuRequested, &box, open);
}

} // namespace korvana
