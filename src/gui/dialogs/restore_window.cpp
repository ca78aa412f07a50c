/*
 * Offers the backup sets found in the program folder and returns the folder name of the one the
 * user picks and confirms. choose_set() loads the sets into sets_ and adds one list row per set in
 * the same order, so a row number is also an index into sets_. A row change refills the file list,
 * and the restore button asks its question before it accepts the dialog. Nothing is restored here:
 * the caller gets the name and acts on it.
 */
#include "dialogs/restore_window.h"

#include "catalogue/restore_effects.h"

#include "platform/guard.h"
#include "platform/platform.h"
#include "platform/widget_text.h"
#include "shop/backup_description.h"
#include "widgets/dialog_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvana {
namespace {

// Strings the question together with CR as the line break. Two effects A and B stand on lines of
// their own between blank lines; without effects the closing sentence follows on the same line
// after a space.
std::string restore_question(const backup_places& places, const backup_set& set) {
    std::string question = "Die Dateien der Sicherung vom " + backup_set_date(set.folder_name) +
                           " werden wiederhergestellt; was sie ersetzen, wird vorher selbst "
                           "gesichert.";
    const std::vector<std::string> effects = restore_effects(places, set.folder_name);
    for (std::size_t i = 0; i < effects.size(); ++i)
        question += (i == 0 ? "\r\r" : "\r") + effects[i];
    return question + (effects.empty() ? " " : "\r\r") +
           "Danach startet das Programm neu. Fortfahren?";
}

// Entries marked as created get a note, because for them the restore means removal and not a
// return to earlier content.
QString entry_line(const backup_entry& entry) {
    const QString name = path_to_qt(entry.name);
    return entry.change == backup_change::created ? name + QStringLiteral(" (neu, wird entfernt)")
                                                  : name;
}

} // namespace

Trestore_window::Trestore_window(platform& ui, QWidget* parent) : QDialog(parent), ui_(ui) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);
    setWindowTitle(QStringLiteral("Korvana - Sicherung wiederherstellen"));

    label_sets = new QLabel(QStringLiteral("Sicherungen:"), this);
    listbox_sets = new QListWidget(this);
    name_field(*label_sets, *listbox_sets, Qt::Key_S);
    label_files = new QLabel(QStringLiteral("Dateien der Sicherung:"), this);
    listbox_files = new QListWidget(this);
    name_field(*label_files, *listbox_files, Qt::Key_D);
    button_restore = new QPushButton(QStringLiteral("Wiederherstellen"), this);
    button_restore->setDefault(true);
    button_close = new QPushButton(QStringLiteral("Schließen"), this);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(button_restore);
    buttons->addWidget(button_close);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->addWidget(label_sets);
    column->addWidget(listbox_sets, 3);
    column->addWidget(label_files);
    column->addWidget(listbox_files, 2);
    column->addLayout(buttons);

    setTabOrder(listbox_sets, listbox_files);
    setTabOrder(listbox_files, button_restore);
    setTabOrder(button_restore, button_close);

    resize(440, 400);
    move(200, 200);

    // Listens to the current row and not to clicks, so moving through the list with the keyboard
    // updates the files too.
    connect(listbox_sets, &QListWidget::currentRowChanged, this,
            [this] { run_guarded(ui_, this, [this] { listbox_setsClick(); }); });
    connect_click(button_restore, ui_, this, [this] { button_restoreClick(); });
    connect_click(button_close, ui_, this, [this] { reject(); });
}

std::optional<std::string> Trestore_window::choose_set(const backup_places& places) {
    // Kept because the question is put together later, when the restore button is pressed.
    places_ = places;
    sets_ = read_backup_sets(places.program_dir);
    listbox_sets->clear();
    for (const backup_set& set : sets_)
        listbox_sets->addItem(QString::fromStdString(backup_set_line(set)));
    // Selects the first set, or no row when there are none.
    listbox_sets->setCurrentRow(sets_.empty() ? -1 : 0);
    // Called directly as well, because setting a row that is already current sends no signal: with
    // no sets the row can stay at -1, and the button must still be disabled.
    listbox_setsClick();
    listbox_sets->setFocus();
    // The set is looked up again after the dialog, since the user may have moved to another row.
    if (exec() != QDialog::Accepted || !selected_set())
        return std::nullopt;
    return selected_set()->folder_name;
}

void Trestore_window::listbox_setsClick() {
    listbox_files->clear();
    const backup_set* set = selected_set();
    button_restore->setEnabled(set != nullptr);
    if (set)
        for (const backup_entry& entry : set->entries)
            listbox_files->addItem(entry_line(entry));
}

void Trestore_window::button_restoreClick() {
    const backup_set* set = selected_set();
    // A declined question leaves the window open, so another set can be chosen.
    if (set && ui_.confirm(this, restore_question(places_, *set)))
        accept();
}

// Returns null for row -1 or a row beyond sets_. The pointer goes into sets_ and holds until the
// next choose_set() replaces the vector.
const backup_set* Trestore_window::selected_set() const {
    const int row = listbox_sets->currentRow();
    return row >= 0 && row < static_cast<int>(sets_.size()) ? &sets_[static_cast<std::size_t>(row)]
                                                            : nullptr;
}

} // namespace korvana
