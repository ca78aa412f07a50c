/*
 * Searches a list box while the user types and selects the hit in it. Every search starts in
 * find_from, which stores it in running_ and calls continue_search; that works for a short while
 * and, if unfinished, lets a zero timer call it again. show_result selects the entry and remembers
 * the hit, from which find_typed may go on. place must reserve room in the list before it sets the
 * field's geometry; close_field gives the room back.
 */
#include "widgets/list_find_field.h"

#include "catalogue/list_search.h"
#include "platform/widget_text.h"
#include "widgets/list_box_view.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QKeyEvent>
#include <QShortcut>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimer>

#include <iterator>

namespace korvana {

namespace {

// The hint, longest first; the field shows the first that fits.
const QString hints[] = {
    QStringLiteral("Suchen (F3: nächster Treffer, Esc: schließen)"),
    QStringLiteral("Suchen (F3: weiter, Esc: schließen)"),
    QStringLiteral("Suchen (F3, Esc)"),
    QStringLiteral("Suchen"),
};

} // namespace

// The field is a child of the list box itself, not of its viewport, so it can stand in the margin
// that place reserves.
list_find_field::list_find_field(list_box_view& box, QWidget& scope)
    : QLineEdit(&box), box_(box), next_slice_(new QTimer(this)) {
    // Each slice of a long search waits for the events that came meanwhile.
    next_slice_->setSingleShot(true);
    next_slice_->setInterval(0);
    connect(next_slice_, &QTimer::timeout, this, &list_find_field::continue_search);
    setAccessibleName(QStringLiteral("Suchen"));
    setToolTip(hints[0]);
    setPlaceholderText(hints[0]);
    hide();
    box.installEventFilter(this);
    connect(this, &QLineEdit::textEdited, this, &list_find_field::find_typed);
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
    // Without dropping the search and its timer, a late slice could still move the selection after
    // the field is closed.
    running_.reset();
    next_slice_->stop();
    hide();
    box_.reserve_bottom(0);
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

void list_find_field::find_typed() {
    // With "ab" found at entry 40, typing "abc" goes on at 40 as long as 40 is still selected;
    // deleting back to "a" starts again at 0.
    const bool longer = last_hit_ >= 0 && !last_text_.isEmpty() && text().startsWith(last_text_) &&
                        box_.selected() == last_hit_;
    find_from(longer ? last_hit_ : 0);
}

void list_find_field::find_from(int from) {
    running_.emplace(
        running_search{line_search(from_qt(text()), from, box_.count()), text(), from});
    continue_search();
}

// Half a millisecond of searching, then the events waiting; the
// lines are looked at in groups, so the clock is read seldom.
void list_find_field::continue_search() {
    if (!running_)
        return;
    if (running_->search.next(box_.entries(), 0) == line_search::not_found &&
        !running_->text.isEmpty() && box_.count() > 0) // the list changed meanwhile
        running_->search = line_search(from_qt(running_->text), running_->from, box_.count());
    QElapsedTimer clock;
    clock.start();
    int found = line_search::unfinished;
    while (found == line_search::unfinished && clock.nsecsElapsed() < 500'000)
        found = running_->search.next(box_.entries(), 2048);
    if (found == line_search::unfinished) {
        next_slice_->start();
        return;
    }
    // Taken from the running search before it is dropped, so last_text_ and last_hit_ belong to
    // the same search.
    last_text_ = running_->text;
    running_.reset();
    show_result(found);
}

void list_find_field::show_result(int found) {
    // A miss stores a negative hit, so the next typed text is searched from entry 0.
    last_hit_ = found;
    if (found >= 0)
        box_.select(found);
    const bool missed = found < 0 && !text().isEmpty();
    setStyleSheet(missed ? QStringLiteral("QLineEdit { background: #ffd6d6; }") : QString());
}

// Across the bottom of the list inside its frame, below the entries.
void list_find_field::place() {
    const int height = sizeHint().height();
    box_.reserve_bottom(height);
    // The viewport has already shrunk here. QRect's bottom is the last row of pixels: a viewport
    // from y 1 with height 200 ends at 200, and the field starts at 201.
    const QRect area = box_.viewport()->geometry();
    setGeometry(area.left(), area.bottom() + 1, area.width(), height);
    fit_placeholder();
    if (box_.selected() >= 0)
        box_.scrollTo(box_.model()->index(box_.selected(), 0));
}

void list_find_field::fit_placeholder() {
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QMargins margins = textMargins();
    const int room = style()->subElementRect(QStyle::SE_LineEditContents, &option, this).width() -
                     margins.left() - margins.right() - 4; // the field's own margin of 2 a side
    for (const QString& hint : hints) {
        // The address test lets the last hint pass even where it does not fit.
        if (fontMetrics().horizontalAdvance(hint) <= room ||
            &hint == &hints[std::size(hints) - 1]) {
            setPlaceholderText(hint);
            return;
        }
    }
}

} // namespace korvana
