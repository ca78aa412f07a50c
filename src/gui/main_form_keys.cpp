// The main window's keys: Ctrl+S saves what the current tab shows, as its
// save button does; Ctrl+PageDown and Ctrl+PageUp step through the text pages
// while the focus is inside the Texts tab (Ctrl+Tab still steps the tabs).
#include "main_form.h"

#include "tabs/text_rows.h"
#include "widgets/multi_row_tabs.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>

namespace korvana {
namespace {

QShortcut* new_shortcut(QKeyCombination keys, QWidget* scope, Qt::ShortcutContext context) {
    auto* shortcut = new QShortcut(QKeySequence(keys), scope);
    shortcut->setContext(context);
    return shortcut;
}

} // namespace

void Tmain_form::connect_keys() {
    connect(new_shortcut(Qt::CTRL | Qt::Key_S, this, Qt::WindowShortcut), &QShortcut::activated,
            this, &Tmain_form::save_current_tab);
    connect(new_shortcut(Qt::CTRL | Qt::Key_PageDown, page_texts, Qt::WidgetWithChildrenShortcut),
            &QShortcut::activated, this, [this] { step_text_page(1); });
    connect(new_shortcut(Qt::CTRL | Qt::Key_PageUp, page_texts, Qt::WidgetWithChildrenShortcut),
            &QShortcut::activated, this, [this] { step_text_page(-1); });
}

// The button runs the save with its guard and its unsaved mark; the Start and
// Options tabs have nothing to save.
void Tmain_form::save_current_tab() {
    QWidget* page = pagecontrol->currentWidget();
    QPushButton* save = nullptr;
    if (page == page_texts)
        save = this->*text_rows[static_cast<std::size_t>(pagecontrol_texts->currentIndex())].button;
    else if (page == page_categories)
        save = button_categories_save;
    else if (page == page_products)
        save = button_products_save;
    if (save && save->isEnabled())
        save->click();
}

void Tmain_form::step_text_page(int step) {
    const int count = pagecontrol_texts->count();
    const int next = (pagecontrol_texts->currentIndex() + step + count) % count;
    pagecontrol_texts->setCurrentIndex(next);
    (this->*text_rows[static_cast<std::size_t>(next)].memo)->setFocus(Qt::ShortcutFocusReason);
}

} // namespace korvana
