/*
 * An application-wide event filter notes, as a modal window is shown, the widget that then has the
 * focus, and hands the focus back when that window hides. The notes are pairs of window and asker,
 * so nested dialogs unwind each to its own asker. Both halves are guarded pointers: a widget
 * deleted meanwhile reads as null instead of dangling.
 */
#include "platform/focus_return.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <utility>
#include <vector>

namespace korvana {
namespace {

bool is_modal_window(const QObject* object) {
    const auto* widget = qobject_cast<const QWidget*>(object);
    return widget && widget->isWindow() && widget->windowModality() != Qt::NonModal &&
           widget->windowType() != Qt::Popup;
}

// The widget whose keyboard focus a window opening now takes away.
QWidget* asking_widget(const QWidget& window) {
    if (QWidget* focus = QApplication::focusWidget(); focus && focus->window() != &window)
        return focus;
    QWidget* asking = QApplication::activeWindow();
    if ((!asking || asking == &window) && window.parentWidget())
        asking = window.parentWidget()->window();
    if (!asking || asking == &window)
        return nullptr;
    // An inactive window still remembers its focused child; without one, the window itself stands
    // in.
    return asking->focusWidget() ? asking->focusWidget() : asking;
}

void give_focus_back(QWidget& asking) {
    QWidget* window = asking.window();
    if (!window->isVisible())
        return;
    window->activateWindow();
    if (asking.isVisible() && asking.isEnabled())
        asking.setFocus(Qt::ActiveWindowFocusReason);
}

class focus_keeper : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool show = event->type() == QEvent::Show;
        // Spontaneous events come from the window system, such as minimizing and restoring, and
        // are no opening or closing.
        if ((!show && event->type() != QEvent::Hide) || event->spontaneous() ||
            !is_modal_window(watched))
            return false;
        auto* window = static_cast<QWidget*>(watched);
        QPointer<QWidget> asking;
        for (const auto& [shown, asker] : askers_)
            if (shown == window)
                asking = asker;
        // The asker was copied out above because its entry goes here. Erasing on show too keeps
        // one entry a window.
        std::erase_if(
            askers_, [window](const auto& entry) { return !entry.first || entry.first == window; });
        if (show)
            askers_.emplace_back(window, asking_widget(*window));
        else if (asking)
            give_focus_back(*asking);
        return false;
    }

private:
    std::vector<std::pair<QPointer<QWidget>, QPointer<QWidget>>> askers_;
};

} // namespace

void return_focus_after_modal_windows() {
    static QPointer<focus_keeper> keeper;
    // The application owns the keeper, so this pointer empties when the application is destroyed.
    if (keeper || !qApp)
        return;
    keeper = new focus_keeper(qApp);
    qApp->installEventFilter(keeper);
}

} // namespace korvana
