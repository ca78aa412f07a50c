// The Start tab: the picture, a divider, the welcome text and the buttons
// that show, publish and check the shop.
#include "main_form.h"

#include "tabs/start_picture.h"
#include "widgets/layout_helpers.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace korvana {

// Builds the Start page as one row: the picture, a divider, and a column that takes the remaining
// width with the welcome lines, the buttons and the version. pagecontrol must exist already, as
// the page is added to it first. The widgets are kept in members for the window's other methods;
// connect_start_check, for one, needs button_start_check and so has to run after this.
void Tmain_form::build_start_tab() {
    page_start = new QWidget;
    pagecontrol->addTab(page_start, QStringLiteral("Start"));

    image = new QLabel(page_start);
    image->setPixmap(start_picture());
    image->setFixedSize(start_picture_width, start_picture_height);
    image->setAttribute(Qt::WA_TranslucentBackground);
    bevel_1 = vertical_bevel(page_start);

    label_start_a = new QLabel(QStringLiteral("Herzlich Willkommen"), page_start);
    label_start_b = new QLabel(QStringLiteral("bei der Korvana - Verwaltung"), page_start);
    label_start_c = new QLabel(QStringLiteral("Über diese Verwaltung können"), page_start);
    label_start_d = new QLabel(QStringLiteral("Sie einfach neue Kategorien und"), page_start);
    label_start_e = new QLabel(QStringLiteral("Produkte anlegen und verwalten."), page_start);
    label_start_f = new QLabel(QStringLiteral("Ebenso lassen sich einige Texte"), page_start);
    label_start_g =
        new QLabel(QStringLiteral("editieren und Bilder können mitbearbeitet werden."), page_start);

    auto* text = new QVBoxLayout;
    text->setSpacing(0);
    // The gaps are measured from the label's font, so they grow with it.
    const int blank_line = label_start_a->fontMetrics().height();
    text->addWidget(label_start_a);
    text->addWidget(label_start_b);
    text->addSpacing(blank_line);
    text->addWidget(label_start_c);
    text->addWidget(label_start_d);
    text->addWidget(label_start_e);
    text->addSpacing(blank_line);
    text->addWidget(label_start_f);
    text->addWidget(label_start_g);
    // The stretch takes up the spare height, which keeps the welcome lines at the top and pushes
    // the buttons and the version to the bottom.
    text->addStretch();
    button_start_shop = new QPushButton(QStringLiteral("Shop im Browser ansehen"), page_start);
    button_start_publish = new QPushButton(QStringLiteral("Shop veröffentlichen"), page_start);
    button_start_check = new QPushButton(QStringLiteral("Shop prüfen"), page_start);
    // Two to a row, as the window is narrow.
    auto* buttons = new QGridLayout;
    buttons->addWidget(button_start_shop, 0, 0);
    buttons->addWidget(button_start_publish, 0, 1);
    buttons->addWidget(button_start_check, 1, 0);
    // Column 2 holds nothing and takes the spare width, so the buttons in columns 0 and 1 aren't
    // pulled wide.
    buttons->setColumnStretch(2, 1);
    text->addLayout(buttons);
    label_start_version = new QLabel(QStringLiteral("Version " KORVANA_VERSION), page_start);
    label_start_version->setEnabled(false); // shown grey, as a detail
    text->addSpacing(blank_line / 2);
    text->addWidget(label_start_version);

    // Constructed with the page, this layout becomes the page's own; the text column and the
    // button grid are nested in it.
    auto* row = new QHBoxLayout(page_start);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(16);
    row->addWidget(image, 0, Qt::AlignTop);
    row->addWidget(bevel_1);
    row->addLayout(text, 1);
}

} // namespace korvana
