#pragma once
// One save of the program: the files it writes and the files it removes,
// published together, with a backup set of everything it replaces.

#include "store/backup_sets.h"
#include "store/files.h"
#include "store/line_list.h"
#include "store/shop_file_states.h"

#include <ctime>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvana {

class save_batch {
public:
    // `kind` names the save in the backup set's list ("Produkte", "Import").
    save_batch(backup_places places, std::string kind);
    // The written texts' memory is kept for the next save (reused_text).
    ~save_batch();
    save_batch(const save_batch&) = delete;
    save_batch& operator=(const save_batch&) = delete;

    // Files are put in place in the order they are added.
    void write(std::string path, std::string bytes);
    void write_lines(std::string path, const line_list& lines);
    void remove(std::string path);

    // Every file to write goes to its temporary file beside the target while
    // each existing file about to be replaced or removed is kept in a new
    // backup set (hard-linked, or copied where the set lies on another file
    // system), whose list is written marked "begonnen"; only once both are
    // done are the files renamed into place, in order, and the files to
    // remove removed; then the list is marked "fertig". A save cut short
    // between the two marks is rolled back from its set at the next start
    // (roll_back_backup_set); the temporary files it left are stale ones.
    // Finished sets beyond 30, or beyond 2 GB for all sets together, then go
    // oldest first, in a thread of their own (prune_backup_sets_aside).
    // Any failure leaves every file as it was (and no backup set):
    // a failure while renaming or removing puts back each file already
    // replaced or removed from the backup set and removes each one created.
    // The error names the file; a failed write's error comes before the
    // set's. Then the shop's files it wrote (pictures aside) are remembered in
    // the program folder's shop file states, the ones it removed forgotten.
    // Gives the backup set's folder, or "" when the save replaced nothing.
    std::string publish(std::time_t when = std::time(nullptr));

private:
    struct planned_write {
        std::string path;
        std::string bytes;
    };
    struct kept_backup {
        std::string set;           // the set's folder, with a final separator
        std::string name;          // the set's folder name
        std::string list;          // the list without its mark
        bool holds_files = false;  // whether any file was kept
        std::vector<bool> existed; // per write, then per removal: whether the file is kept
        std::optional<staged_file> finished; // the list marked "fertig", staged
    };

    kept_backup keep_backup(std::time_t when) const;
    kept_backup keep_backup_beside(std::future<std::vector<staged_file>>& writing,
                                   std::time_t when) const;
    std::vector<staged_file> wait_for_writing(std::future<std::vector<staged_file>>& writing,
                                              const kept_backup& kept) const;
    staged_file staged_list(const kept_backup& kept, std::string_view mark) const;
    bool is_remembered(const std::string& path) const;
    std::future<std::vector<file_state>> hash_shop_files() const;
    std::optional<staged_file> staged_shop_files(const std::vector<file_state>& written) const;
    void put_states_in_place(std::optional<staged_file> states) const;
    std::string new_set_folder(std::time_t when) const;
    void put_in_place(std::vector<staged_file>& staged, std::size_t& committed,
                      std::size_t& removed) const;
    std::vector<std::string> put_back(const kept_backup& kept, std::size_t committed,
                                      std::size_t removed) const;

    backup_places places_;
    std::string kind_;
    std::vector<planned_write> writes_;
    std::vector<std::string> removals_;
};

// For tests: called with each path of a publish just before it is renamed
// into place or removed, and with the set's folder just before its list is
// written (marked "begonnen", then "fertig"), so that a test can make that
// step fail or stop the save there. None by default.
using publish_step_hook = std::function<void(const std::string& path)>;
void set_publish_step_hook(publish_step_hook hook);

} // namespace korvana
