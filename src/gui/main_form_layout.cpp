// The main window's frame: a fixed-size window filled by the five tabs.
#include "main_form.h"

#include <QFont>
#include <QTabWidget>
#include <QVBoxLayout>

namespace korvana {

void Tmain_form::build_window() {
    setWindowTitle(QStringLiteral("Korvana - Verwaltung"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    QFont font = this->font();
    font.setPointSize(8);
    setFont(font);
    // The original program's fixed size and place, so that the shop owner's
    // screenshots and instructions match the window; it grew in height for
    // the publishing settings on the Options tab.
    setFixedSize(main_window_size);
    move(100, 100);

    pagecontrol = new QTabWidget(this);
    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(4, 4, 4, 4);
    frame->addWidget(pagecontrol);

    build_start_tab();
    build_texts_tab();
    build_categories_tab();
    build_products_tab();
    build_options_tab();
    name_controls();
}

} // namespace korvana
