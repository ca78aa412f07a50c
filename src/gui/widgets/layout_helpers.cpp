/*
 * Builds the small widgets and the button column that tabs have in common, and sets the order in
 * which Tab visits widgets. The new widgets belong to the parent passed in, while the list tab
 * only arranges widgets its caller has already made.
 */
#include "widgets/layout_helpers.h"

#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <limits>

namespace korvana {

QLabel* right_label(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QFrame* vertical_bevel(QWidget* parent) {
    auto* bevel = new QFrame(parent);
    bevel->setFrameShape(QFrame::VLine);
    bevel->setFrameShadow(QFrame::Sunken);
    return bevel;
}

QPushButton* arrow_button(const QString& arrow, const QString& tip, QWidget* parent) {
    auto* button = new QPushButton(arrow, parent);
    button->setToolTip(tip);
    // The button's text is only an arrow, so a screen reader needs the tip as its name.
    button->setAccessibleName(tip);
    QFont font = button->font();
    font.setBold(true);
    button->setFont(font);
    return button;
}

void lay_out_list_tab(QWidget* page, QLabel* label, QWidget* list,
                      std::initializer_list<QPushButton*> actions, QPushButton* down,
                      QPushButton* up, QPushButton* save,
                      std::initializer_list<QPushButton*> further) {
    auto* buttons = new QVBoxLayout;
    for (QPushButton* action : actions)
        buttons->addWidget(action);
    auto* moves = new QHBoxLayout;
    moves->addWidget(down);
    moves->addWidget(up);
    buttons->addLayout(moves);
    for (QPushButton* button : further) {
        // Ignored drops the width the button's text asks for, so a long caption cannot widen the
        // column; the vertical policy stays as it was.
        button->setSizePolicy(QSizePolicy::Ignored, button->sizePolicy().verticalPolicy());
        buttons->addSpacing(12);
        buttons->addWidget(button);
    }
    // Takes up the spare height, which pushes the save button to the bottom.
    buttons->addStretch();
    buttons->addWidget(save);

    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(8, 8, 8, 8);
    row->addWidget(label, 0, Qt::AlignTop);
    row->addWidget(list, 1);
    row->addLayout(buttons);
}

void set_tab_chain(std::initializer_list<QWidget*> widgets) {
    QWidget* previous = nullptr;
    for (QWidget* widget : widgets) {
        // The first widget has no predecessor; from there on each is chained to the one before it,
        // so a, b, c gives the pairs a-b and b-c.
        if (previous)
            QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
}

} // namespace korvana
