#pragma once
// The modal category dialog.

#include "app/dialog_parts.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace korvana {

class platform;

class Tcategorie_form : public QDialog {
    Q_OBJECT
public:
    explicit Tcategorie_form(platform& ui, QWidget* parent = nullptr);

    // Prepares an opening: action button, default button and caption; the
    // opener fills the fields and calls exec().
    void open_for(dialog_mode mode);

    QLabel* label_number;
    QLineEdit* edit_number;
    QLabel* label_name;
    QLineEdit* edit_name;
    QPushButton* button_edit;
    QPushButton* button_new;

public slots:
    void button_editClick();
    void button_newClick();

private:
    platform& ui_;
};

} // namespace korvana
