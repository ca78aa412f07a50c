#pragma once
// The modal file-selection window of the import: which of the shop's files
// are read in anew, one box per step of the import. The boxes keep the user's
// choice for the program run; a step whose file the shop lacks is shown
// unticked and marked "fehlt".

#include "import/import_steps.h"

#include <QDialog>

#include <array>
#include <optional>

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

    // Shows the window modally, the steps that are not `present` unticked,
    // disabled and marked. The chosen steps, or nothing when the window is
    // cancelled ("Abbrechen", Escape, its close box).
    std::optional<import_selection> choose(const import_selection& present);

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
    QPushButton* button_cancel;

public slots:
    void button_readinClick();
    void button_cancelClick();

private:
    void show_present(const import_selection& present);

    platform& ui_;
    std::array<QCheckBox*, import_step_count> boxes_{};
    // The user's ticks, kept while a step's file is missing.
    import_selection wanted_{};
};

} // namespace korvana
