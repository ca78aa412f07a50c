#pragma once
// The modal category dialog, and the pieces both catalogue dialogs share.

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace korvana {

class platform;

// Which action a catalogue dialog is opened for; told by its visible action button.
enum class dialog_mode { create, edit };

// A modal dialog of fixed client size at the screen position 200, 200, with a
// close button and neither minimize nor maximize button.
void set_up_fixed_dialog(QDialog& dialog, const QString& caption, int width, int height);

// Shows the action button of `mode`, hides the other, makes the shown one the
// default button (Enter) and sets the caption.
void show_dialog_mode(QDialog& dialog, dialog_mode mode, QPushButton& button_new,
                      QPushButton& button_edit, const QString& caption);

// `label` names `field`: its buddy, the field's accessible name (the label's
// text without the colon) and Alt+`key` to reach the field, a button being
// clicked as with a label mnemonic. The label's text stays as it is.
void name_field(QLabel& label, QWidget& field, Qt::Key key);

// A single-line edit field without the toolkit's length limit.
QLineEdit* new_edit_field(QWidget* parent);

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
