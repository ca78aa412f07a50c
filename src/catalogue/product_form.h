#pragma once
// The modal product dialog.

#include "app/dialog_parts.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace korvana {

class list_box_view;
class platform;

class Tproduct_form : public QDialog {
    Q_OBJECT
public:
    explicit Tproduct_form(platform& ui, QWidget* parent = nullptr);

    // Prepares an opening: action button, default button and caption; the
    // opener fills the fields and calls exec().
    void open_for(dialog_mode mode);

    QLabel* label_number;
    QLineEdit* edit_number;
    QLabel* label_name;
    QLineEdit* edit_name;
    QLabel* label_descr;
    QPlainTextEdit* memo_descr;
    QLabel* label_cat;
    list_box_view* listbox_cat;
    QLabel* label_size;
    QLineEdit* edit_size;
    QLabel* label_price;
    QLineEdit* edit_price;
    QLabel* label_mwst;
    QLineEdit* edit_mwst;
    QLabel* label_image;
    QPushButton* button_image;
    QCheckBox* checkbox_image;
    QPushButton* button_edit;
    QPushButton* button_new;
    QGroupBox* image_box;
    // The picture box: a picture at its natural size from the top-left
    // corner, cut off at the edges (set a pixmap; clear() empties it).
    QLabel* image;
    QLineEdit* edit_image;

public slots:
    void button_editClick();
    void button_newClick();
    void button_imageClick();

private:
    platform& ui_;
};

} // namespace korvana
