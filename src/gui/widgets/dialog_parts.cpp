#include "widgets/dialog_parts.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>

#include <limits>

namespace korvana {

// Fixed size and place as in the original program, so that the shop owner's
// screenshots and instructions match the dialogs.
void set_up_fixed_dialog(QDialog& dialog, const QString& caption, int width, int height) {
    dialog.setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    dialog.setModal(true);
    dialog.setWindowTitle(caption);
    dialog.setFixedSize(width, height);
    dialog.move(200, 200);
}

void show_dialog_mode(QDialog& dialog, dialog_mode mode, QPushButton& button_new,
                      QPushButton& button_edit, const QString& caption) {
    QPushButton& shown = mode == dialog_mode::create ? button_new : button_edit;
    QPushButton& hidden = mode == dialog_mode::create ? button_edit : button_new;
    hidden.hide();
    hidden.setDefault(false);
    shown.show();
    shown.setDefault(true);
    dialog.setWindowTitle(caption);
}

void name_field(QLabel& label, QWidget& field, Qt::Key key) {
    label.setBuddy(&field);
    field.setAccessibleName(label.text().remove(QChar(':')).trimmed());
    auto* shortcut = new QShortcut(QKeySequence(Qt::ALT | key), label.window());
    QObject::connect(shortcut, &QShortcut::activated, &field, [&field] {
        if (!field.isVisible() || !field.isEnabled())
            return;
        if (auto* button = qobject_cast<QAbstractButton*>(&field))
            button->animateClick();
        else
            field.setFocus(Qt::ShortcutFocusReason);
    });
}

std::string field_name(const QWidget& field) {
    return field.accessibleName().toStdString();
}

std::string incomplete_warning(const std::vector<const QWidget*>& missing) {
    std::string text = "Sie haben nicht alle Werte korrekt angegeben\rBitte ausfüllen: ";
    for (std::size_t i = 0; i < missing.size(); ++i)
        text += (i ? ", " : "") + field_name(*missing[i]);
    return text;
}

QLineEdit* new_edit_field(QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setMaxLength(std::numeric_limits<int>::max());
    return field;
}

} // namespace korvana
