#pragma once
// A tab widget lays out and redraws every page whenever its tab bar asks for
// a new size, e.g. when a tab gets or loses its icon. While the tab bar keeps
// its height and fits, only the tab bar is resized (and so redrawn): the page
// stays where it is.

#include <QObject>

class QTabWidget;

namespace korvana {

class tab_bar_resize : public QObject {
public:
    explicit tab_bar_resize(QTabWidget& tabs);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Resizes the tab bar alone where that is enough; false where the tab
    // widget has to lay itself out.
    bool resize_tab_bar_only();

    QTabWidget& tabs_;
};

} // namespace korvana
