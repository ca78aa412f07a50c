#pragma once
// Small pieces the tab layouts share.

#include <QString>

#include <initializer_list>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace korvana {

// A label whose text stands right-aligned, as the labels before a divider do.
QLabel* right_label(const QString& text, QWidget* parent);
// A vertical divider line.
QFrame* vertical_bevel(QWidget* parent);
// A move button showing an arrow; `tip` says which way.
QPushButton* arrow_button(const QString& arrow, const QString& tip, QWidget* parent);
// A list tab: the label, the list beside it and a column of buttons: the
// actions, the two move buttons side by side, below them `further` buttons
// (which take the column's width without widening it) and at the bottom the
// save button.
void lay_out_list_tab(QWidget* page, QLabel* label, QWidget* list,
                      std::initializer_list<QPushButton*> actions, QPushButton* down,
                      QPushButton* up, QPushButton* save,
                      std::initializer_list<QPushButton*> further = {});
// Tab moves through the widgets in the given order.
void set_tab_chain(std::initializer_list<QWidget*> widgets);

} // namespace korvana
