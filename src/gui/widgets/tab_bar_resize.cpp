#include "widgets/tab_bar_resize.h"

#include <QEvent>
#include <QTabBar>
#include <QTabWidget>

namespace korvana {

tab_bar_resize::tab_bar_resize(QTabWidget& tabs) : QObject(&tabs), tabs_(tabs) {
    tabs.installEventFilter(this);
}

bool tab_bar_resize::eventFilter(QObject* watched, QEvent* event) {
    return watched == &tabs_ && event->type() == QEvent::LayoutRequest && tabs_.isVisible() &&
           resize_tab_bar_only();
}

bool tab_bar_resize::resize_tab_bar_only() {
    QTabBar* bar = tabs_.tabBar();
    const QSize wanted = bar->sizeHint();
    const QRect place = bar->geometry();
    // Other requests (a page's size, say) go to the tab widget's own layout.
    const bool only_wider_or_narrower =
        wanted.width() != place.width() && wanted.height() == place.height();
    // The same room to the right as to the left, at least.
    const bool fits = place.x() + wanted.width() <= tabs_.width() - place.x();
    if (tabs_.tabPosition() != QTabWidget::North || !only_wider_or_narrower || !fits)
        return false;
    bar->resize(wanted.width(), place.height());
    return true;
}

} // namespace korvana
