#include "widgets/list_find_field.h"

#include "catalogue/list_search.h"
#include "platform/widget_text.h"
#include "widgets/list_box_view.h"

#include <QEvent>
#include <QKeyEvent>
#include <QShortcut>

namespace korvana {

list_find_field::list_find_field(list_box_view& box, QWidget& scope) : QLineEdit(&box), box_(box) {
    setAccessibleName(QStringLiteral("Suchen"));
    setPlaceholderText(QStringLiteral("Suchen (F3: nächster Treffer, Esc: schließen)"));
    hide();
    box.installEventFilter(this);
    connect(this, &QLineEdit::textEdited, this, [this] { find_from(0); });
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), &scope);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, &list_find_field::open);
}

void list_find_field::open() {
    place();
    show();
    raise();
    selectAll();
    setFocus(Qt::ShortcutFocusReason);
}

void list_find_field::close_field() {
    hide();
    box_.setFocus(Qt::OtherFocusReason);
}

void list_find_field::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
        close_field();
        return;
    case Qt::Key_F3:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        find_from(box_.selected() + 1);
        return;
    default:
        QLineEdit::keyPressEvent(event);
    }
}

bool list_find_field::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &box_ && event->type() == QEvent::Resize && isVisible())
        place();
    return QLineEdit::eventFilter(watched, event);
}

void list_find_field::find_from(int from) {
    const int found = find_line_containing(box_.entries(), from_qt(text()), from);
    if (found >= 0)
        box_.select(found);
    const bool missed = found < 0 && !text().isEmpty();
    setStyleSheet(missed ? QStringLiteral("QLineEdit { background: #ffd6d6; }") : QString());
}

// Across the bottom of the list's visible area, inside its frame.
void list_find_field::place() {
    const QRect area = box_.viewport()->geometry();
    const int height = sizeHint().height();
    setGeometry(area.left(), area.bottom() + 1 - height, area.width(), height);
}

} // namespace korvana
