#pragma once
// Pieces the dialogs share: fixed-size modal set-up, the mode of a catalogue
// dialog, labelled fields.

#include <QString>
#include <Qt>

#include <string>
#include <vector>

class QDialog;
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
// text without the colon) and Alt+`key` to reach the field (a button is
// clicked), the letter underlined as the label's mnemonic. The text shown and
// read (`shown_text`) stays as it is.
void name_field(QLabel& label, QWidget& field, Qt::Key key);
// A label's text as shown, without its mnemonic marks.
QString shown_text(const QLabel& label);
// The name `name_field` gave the field (its label without the colon), UTF-8.
std::string field_name(const QWidget& field);

// "Sie haben nicht alle Werte korrekt angegeben" and, on a second line, the
// names of the fields left empty ("Bitte ausfüllen: Name, Kategorie").
std::string incomplete_warning(const std::vector<QWidget*>& missing);
// Shows that warning over `dialog`, then puts the focus into the first of
// the fields (in tab order).
void refuse_incomplete(platform& ui, QWidget& dialog, const std::vector<QWidget*>& missing);

// A single-line edit field without the toolkit's length limit.
QLineEdit* new_edit_field(QWidget* parent);

} // namespace korvana
