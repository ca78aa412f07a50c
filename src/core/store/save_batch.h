#pragma once
// One save of the program: the files it writes and the files it removes,
// published together, with a backup set of everything it replaces.

#include "store/backup_sets.h"
#include "store/line_list.h"

#include <ctime>
#include <string>
#include <vector>

namespace korvana {

class save_batch {
public:
    // `kind` names the save in the backup set's list ("Produkte", "Import").
    save_batch(backup_places places, std::string kind);

    // Files are put in place in the order they are added.
    void write(std::string path, std::string bytes);
    void write_lines(std::string path, const line_list& lines);
    void remove(std::string path);

    // First every file to write goes to its temporary file beside the target;
    // then each existing file about to be replaced or removed is copied into a
    // new backup set (the sets beyond the newest 30 are dropped); only then
    // are the files renamed into place, in order, and the files to remove
    // removed. Until the renames begin, any failure leaves every file as it
    // was (and no backup set): the error names the file. Gives the backup
    // set's folder, or "" when the save replaced nothing.
    std::string publish(std::time_t when = std::time(nullptr));

private:
    struct planned_write {
        std::string path;
        std::string bytes;
    };

    std::string keep_backup(std::time_t when) const;
    std::string new_set_folder(std::time_t when) const;

    backup_places places_;
    std::string kind_;
    std::vector<planned_write> writes_;
    std::vector<std::string> removals_;
};

} // namespace korvana
