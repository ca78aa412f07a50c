#pragma once
// The modal window that lists the backup sets, newest first, with the files
// of the selected one, and lets the user choose a set to restore.

#include "store/backup_restore.h"

#include <QDialog>

#include <optional>
#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;

namespace korvana {

class platform;

class Trestore_window : public QDialog {
    Q_OBJECT
public:
    explicit Trestore_window(platform& ui, QWidget* parent = nullptr);

    // Shows the sets of the program folder; the set the user chose and
    // confirmed, or nothing when the window was closed. The question names
    // what the restore would undo beyond the set's own save.
    std::optional<std::string> choose_set(const backup_places& places);

    QLabel* label_sets;
    QListWidget* listbox_sets;
    QLabel* label_files;
    QListWidget* listbox_files;
    QPushButton* button_restore;
    QPushButton* button_close;

public slots:
    void listbox_setsClick();
    void button_restoreClick();

private:
    const backup_set* selected_set() const;

    platform& ui_;
    backup_places places_;
    std::vector<backup_set> sets_;
};

} // namespace korvana
