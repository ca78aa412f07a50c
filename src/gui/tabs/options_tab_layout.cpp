// The Options tab: import, picture size, data folder and restore, each row with a
// two-line label left of the divider.
#include "main_form.h"

#include "widgets/dialog_parts.h"
#include "widgets/layout_helpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace korvana {
namespace {

// The layout has no parent yet, so the caller must add it to the page's grid, which then takes it
// over; the labels already belong to the page. Without spacing between them the two labels read as
// one broken line, as "Dateien neu ein-" above "lesen:".
QVBoxLayout* two_line_label(QLabel* upper, QLabel* lower) {
    auto* lines = new QVBoxLayout;
    lines->setSpacing(0);
    lines->addWidget(upper);
    lines->addWidget(lower);
    return lines;
}

// Puts the controls side by side in the order given. No stretch is added here: a row whose field
// or bar should fill the width is used as it is, while a caller that wants its controls kept at
// the left adds the stretch itself.
QHBoxLayout* control_row(std::initializer_list<QWidget*> controls) {
    auto* row = new QHBoxLayout;
    for (QWidget* control : controls)
        row->addWidget(control);
    return row;
}

} // namespace

// Protocol, server, port, user and folder, and the way to log in: a key file or a
// password (asked at each publish or kept in the keyring, never in config.ini).
QGroupBox* Tmain_form::build_publish_group(QWidget* page) {
    group_publish = new QGroupBox(QStringLiteral("Veröffentlichen"), page);
    // Parent of each control below, so disabling the group disables them together;
    // connect_options_tab relies on this when it is built without KORVANA_SFTP.
    QWidget* g = group_publish;
    label_publish_protocol = new QLabel(QStringLiteral("Protokoll:"), g);
    // The index is cast to and from publish_protocol when the settings are shown and stored, and
    // enable_publish_fields takes index 0 for SFTP. Moving or inserting an entry therefore changes
    // what is saved.
    combo_publish_protocol = new QComboBox(g);
    // In the order of publish_protocol.
    combo_publish_protocol->addItems({QStringLiteral("SFTP (empfohlen)"),
                                      QStringLiteral("FTPS (FTP mit TLS)"),
                                      QStringLiteral("FTP (unverschlüsselt)")});
    label_publish_host = new QLabel(QStringLiteral("Server:"), g);
    edit_publish_host = new_edit_field(g);
    label_publish_port = new QLabel(QStringLiteral("Port:"), g);
    edit_publish_port = new_edit_field(g);
    // Measured in digits so that it follows the font: with digits 7 pixels wide the field gets 56,
    // frame included, for ports of at most five digits.
    edit_publish_port->setFixedWidth(edit_publish_port->fontMetrics().horizontalAdvance('0') * 8);
    label_publish_user = new QLabel(QStringLiteral("Benutzername:"), g);
    edit_publish_user = new_edit_field(g);
    label_publish_folder = new QLabel(QStringLiteral("Ordner auf dem Server:"), g);
    edit_publish_folder = new_edit_field(g);
    // Qt makes radio buttons with the same parent exclusive, so this one and
    // radio_publish_password must both stay children of the group. Choosing either one toggles
    // this button, which is why connect_options_tab listens to this one alone.
    radio_publish_key = new QRadioButton(QStringLiteral("Schlüsseldatei:"), g);
    // Chosen with the file dialog, as the data folder is.
    edit_publish_key_file = new QLineEdit(g);
    // Only setText changes the path, and that emits no editingFinished;
    // button_publish_key_fileClick therefore calls publish_settingsChange itself after filling the
    // field.
    edit_publish_key_file->setReadOnly(true);
    button_publish_key_file = new QPushButton(QStringLiteral("Durchsuchen..."), g);
    radio_publish_password = new QRadioButton(QStringLiteral("Passwort"), g);
    checkbox_publish_keyring =
        new QCheckBox(QStringLiteral("Passwort im Schlüsselbund speichern"), g);
    // For files lost or changed on the server in ways a listing cannot tell.
    checkbox_publish_resend =
        new QCheckBox(QStringLiteral("Beim nächsten Mal alles neu übertragen"), g);

    auto* grid = new QGridLayout(g);
    grid->setVerticalSpacing(4);
    grid->addWidget(label_publish_protocol, 0, 0);
    // The row with its stretch lets the box keep its natural width; placed directly in the grid it
    // would have two columns to fill.
    auto* protocol_row = control_row({combo_publish_protocol});
    protocol_row->setContentsMargins(0, 0, 0, 0);
    protocol_row->addStretch();
    grid->addLayout(protocol_row, 0, 1, 1, 2);
    grid->addWidget(label_publish_host, 1, 0);
    auto* host_row = control_row({edit_publish_host, label_publish_port, edit_publish_port});
    host_row->setContentsMargins(0, 0, 0, 0);
    grid->addLayout(host_row, 1, 1, 1, 2);
    grid->addWidget(label_publish_user, 2, 0);
    grid->addWidget(edit_publish_user, 2, 1, 1, 2);
    grid->addWidget(label_publish_folder, 3, 0);
    grid->addWidget(edit_publish_folder, 3, 1, 1, 2);
    grid->addWidget(radio_publish_key, 4, 0);
    grid->addWidget(edit_publish_key_file, 4, 1);
    grid->addWidget(button_publish_key_file, 4, 2);
    grid->addWidget(radio_publish_password, 5, 0);
    grid->addWidget(checkbox_publish_keyring, 5, 1, 1, 2);
    grid->addWidget(checkbox_publish_resend, 6, 0, 1, 3);
    // The middle column takes the spare width, so the fields grow with the window while the labels
    // and the browse button keep their size.
    grid->setColumnStretch(1, 1);
    return group_publish;
}

// Creates the controls and places them, but neither fills nor connects them. load_options and
// connect_options_tab use the pointers set here, so this has to run before both.
void Tmain_form::build_options_tab() {
    page_options = new QWidget;
    pagecontrol->addTab(page_options, QStringLiteral("Optionen"));
    QWidget* page = page_options;

    label_options_readin_a = right_label(QStringLiteral("Dateien neu ein-"), page);
    label_options_readin_b = right_label(QStringLiteral("lesen:"), page);
    progressbar_readin = new QProgressBar(page);
    // The import passes its positions straight to setValue, which ignores a value outside the
    // range, so the steps must stay within 0 and 100.
    progressbar_readin->setRange(0, 100);
    progressbar_readin->setValue(0);
    progressbar_readin->setTextVisible(false);
    button_options_readin = new QPushButton(QStringLiteral("Dateien einlesen..."), page);

    label_options_restore_a = right_label(QStringLiteral("Sicherung wieder-"), page);
    label_options_restore_b = right_label(QStringLiteral("herstellen:"), page);
    button_options_restore = new QPushButton(QStringLiteral("Sicherung wiederherstellen..."), page);

    label_options_size_a = right_label(QStringLiteral("Größe Ihrer Produkt-"), page);
    label_options_size_b = right_label(QStringLiteral("bilder im Shop:"), page);
    edit_options_size_width = new_edit_field(page);
    Label1 = new QLabel(QStringLiteral("mal"), page);
    edit_options_size_height = new_edit_field(page);
    Label2 = new QLabel(QStringLiteral("in Pixel"), page);
    // Both size fields share one width taken from the first field's font, so they stay equal at
    // any font size.
    const int size_field_width = edit_options_size_width->fontMetrics().horizontalAdvance('0') * 8;
    edit_options_size_width->setFixedWidth(size_field_width);
    edit_options_size_height->setFixedWidth(size_field_width);
    checkbox_options_smooth =
        new QCheckBox(QStringLiteral("Bilder beim Verkleinern glätten"), page);

    label_options_dir_a = right_label(QStringLiteral("Ihr Korvana-"), page);
    label_options_dir_b = right_label(QStringLiteral("Data-Verzeichnis:"), page);
    edit_directory = new QLineEdit(page);
    // The folder changes only through button_directoryClick, which also writes the setting and
    // offers the shop import; typed text would bypass both.
    edit_directory->setReadOnly(true);
    QPalette grey = edit_directory->palette();
    // Read-only alone leaves the ground of an editable field, so the button colour marks it as not
    // for typing.
    grey.setColor(QPalette::Base, grey.color(QPalette::Button));
    edit_directory->setPalette(grey);
    button_directory = new QPushButton(QStringLiteral("Verzeichnis wählen..."), page);

    Bevel1 = vertical_bevel(page);

    // Column 0 holds the labels, column 1 the divider and column 2 the controls.
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(24);
    grid->addLayout(two_line_label(label_options_readin_a, label_options_readin_b), 0, 0);
    grid->addLayout(control_row({progressbar_readin, button_options_readin}), 0, 2);
    // The label stays beside the size fields, above the check box's line.
    auto* size_label = two_line_label(label_options_size_a, label_options_size_b);
    size_label->addStretch();
    grid->addLayout(size_label, 1, 0);
    auto* size_row =
        control_row({edit_options_size_width, Label1, edit_options_size_height, Label2});
    size_row->addStretch();
    auto* size_rows = new QVBoxLayout;
    size_rows->setSpacing(4);
    size_rows->addLayout(size_row);
    size_rows->addWidget(checkbox_options_smooth);
    grid->addLayout(size_rows, 1, 2);
    grid->addLayout(two_line_label(label_options_dir_a, label_options_dir_b), 2, 0);
    grid->addLayout(control_row({edit_directory, button_directory}), 2, 2);
    // Below the rows that were there first, so that they keep their places.
    grid->addLayout(two_line_label(label_options_restore_a, label_options_restore_b), 3, 0);
    auto* restore_row = control_row({button_options_restore});
    restore_row->addStretch();
    grid->addLayout(restore_row, 3, 2);
    // Spans rows 0 to 4, the empty stretch row included, and so ends just above the publish group
    // in row 5.
    grid->addWidget(Bevel1, 0, 1, 5, 1);
    // Row 4 holds no control and takes the spare height, which keeps rows 0 to 3 together at the
    // top. Another row of controls means moving this row, the divider's span and the group's row
    // along.
    grid->setRowStretch(4, 1);
    grid->setColumnStretch(2, 1);
    // Below everything else; the window grew in height for it.
    grid->addWidget(build_publish_group(page), 5, 0, 1, 3);

    // Comes last because build_publish_group must have created its controls first. The order runs
    // down the page except for the restore button, which follows the import button although its
    // row lies below the data folder.
    set_tab_chain({button_options_readin, button_options_restore, edit_options_size_width,
                   edit_options_size_height, checkbox_options_smooth, edit_directory,
                   button_directory, combo_publish_protocol, edit_publish_host, edit_publish_port,
                   edit_publish_user, edit_publish_folder, radio_publish_key, edit_publish_key_file,
                   button_publish_key_file, radio_publish_password, checkbox_publish_keyring,
                   checkbox_publish_resend});
}

} // namespace korvana
