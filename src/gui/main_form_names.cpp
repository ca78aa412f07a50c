// Labels as buddies and accessible names for the main window's controls, so
// that screen readers announce them and Alt shortcuts reach the fields.
#include "main_form.h"
#include "tabs/text_rows.h"
#include "widgets/dialog_parts.h"
#include "widgets/list_box_view.h"
#include "widgets/multi_row_tabs.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>

namespace korvana {

// Runs as the last step of build_window, because it dereferences the controls that the build
// functions of the tabs create and reads label texts they have set. The text pages are handled in
// a loop over text_rows, the other controls one by one.
void Tmain_form::name_controls() {
    pagecontrol->setAccessibleName(QStringLiteral("Bereiche"));
    pagecontrol_texts->setAccessibleName(QStringLiteral("Texte des Shops"));
    image->setAccessibleName(QStringLiteral("Korvana-Einkaufstasche"));

    // The memos are the only field of their page; Tab reaches them.
    for (const text_row& row : text_rows) {
        QLabel* label = this->*row.label;
        QPlainTextEdit* memo = this->*row.memo;
        label->setBuddy(memo);
        // text() returns a copy, so the label on screen keeps its colon. Every colon goes, not
        // just a final one: "A: B:" would become "A B".
        memo->setAccessibleName(label->text().remove(QChar(':')).trimmed());
    }

    // The nine keys handed to name_field in this method all differ; a new field needs one that is
    // still free.
    name_field(*label_categories_a, *listbox_categories, Qt::Key_K);
    name_field(*label_products_a, *listbox_products, Qt::Key_P);

    name_field(*label_options_size_b, *edit_options_size_width, Qt::Key_B);
    // Set after name_field so that this fuller wording is the name that stays.
    edit_options_size_width->setAccessibleName(QStringLiteral("Breite der Produktbilder in Pixel"));
    name_field(*Label1, *edit_options_size_height, Qt::Key_M);
    edit_options_size_height->setAccessibleName(QStringLiteral("Höhe der Produktbilder in Pixel"));
    name_field(*label_options_dir_b, *edit_directory, Qt::Key_D);
    edit_directory->setAccessibleName(QStringLiteral("Korvana-Data-Verzeichnis"));
    label_options_readin_a->setBuddy(button_options_readin);
    label_options_restore_a->setBuddy(button_options_restore);
    progressbar_readin->setAccessibleName(QStringLiteral("Fortschritt des Einlesens"));
    name_field(*label_publish_host, *edit_publish_host, Qt::Key_S);
    name_field(*label_publish_port, *edit_publish_port, Qt::Key_O);
    name_field(*label_publish_user, *edit_publish_user, Qt::Key_N);
    name_field(*label_publish_folder, *edit_publish_folder, Qt::Key_R);
    edit_publish_key_file->setAccessibleName(QStringLiteral("Schlüsseldatei"));
    // The key in brackets is only spoken text and binds nothing, so it has to be changed together
    // with the shortcut.
    button_start_publish->setAccessibleName(QStringLiteral("Shop veröffentlichen (Strg+P)"));
    button_start_check->setAccessibleName(QStringLiteral("Shop prüfen (Strg+K)"));
}

} // namespace korvana
