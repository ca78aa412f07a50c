#pragma once
// The modal file-selection window of the import: which of the shop's files
// are read in anew, one box per step of the import. The boxes keep the user's choice for the
// program run.

#include "import/import_steps.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;

namespace korvana {

class platform;

class Treadin_window : public QDialog {
    Q_OBJECT
public:
    explicit Treadin_window(platform& ui, QWidget* parent = nullptr);

    // The check boxes in the order of the import's steps.
    const std::array<QCheckBox*, import_step_count>& checkboxes() const;

    QLabel* label_a;
    QLabel* label_b;
    QLabel* label_c;
    QLabel* label_d;
    QFrame* bevel_1;
    QCheckBox* checkbox_welcome;
    QCheckBox* checkbox_products;
    QCheckBox* checkbox_categories;
    QCheckBox* checkbox_edit;
    QCheckBox* checkbox_agb;
    QCheckBox* checkbox_wir;
    QCheckBox* checkbox_impressum;
    QCheckBox* checkbox_kontakt;
    QCheckBox* checkbox_versand;
    QCheckBox* checkbox_widerruf;
    QCheckBox* checkbox_pictures;
    QPushButton* button_readin;

public slots:
    void button_readinClick();

private:
    platform& ui_;
    std::array<QCheckBox*, import_step_count> boxes_{};
};

} // namespace korvana
