#include "widgets/dialog_parts.h"

#include "platform/platform.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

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

// The first occurrence of `letter` in `text` underlined as its mnemonic; a
// text without the letter gets it appended in brackets, as toolkits do.
QString with_mnemonic(const QString& text, QChar letter) {
    QString escaped = text;
    escaped.replace(QChar('&'), QStringLiteral("&&"));
    const qsizetype at = escaped.indexOf(letter, 0, Qt::CaseInsensitive);
    if (at < 0)
        return escaped + QStringLiteral(" (&") + letter + QStringLiteral(")");
    return escaped.insert(at, QChar('&'));
}

// The label's own mnemonic reaches the field: it focuses a field and clicks
// a button, and only while the label is visible and enabled.
void name_field(QLabel& label, QWidget& field, Qt::Key key) {
    label.setBuddy(&field);
    field.setAccessibleName(shown_text(label).remove(QChar(':')).trimmed());
    label.setText(with_mnemonic(shown_text(label), QChar(static_cast<char16_t>(key))));
}

QString shown_text(const QLabel& label) {
    QString text = label.text();
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i] == QChar('&'))
            text.remove(i, 1); // "&&" keeps its second "&"
    return text;
}

std::string field_name(const QWidget& field) {
    return field.accessibleName().toStdString();
}

std::string incomplete_warning(const std::vector<QWidget*>& missing) {
    std::string text = "Sie haben nicht alle Werte korrekt angegeben\rBitte ausfüllen: ";
    for (std::size_t i = 0; i < missing.size(); ++i)
        text += (i ? ", " : "") + field_name(*missing[i]);
    return text;
}

void refuse_incomplete(platform& ui, QWidget& dialog, const std::vector<QWidget*>& missing) {
    ui.warning(&dialog, incomplete_warning(missing));
    if (!missing.empty())
        missing.front()->setFocus(Qt::OtherFocusReason);
}

QLineEdit* new_edit_field(QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setMaxLength(std::numeric_limits<int>::max());
    return field;
}

} // namespace korvana
