/*
 * Undoes interrupted saves with the help of their backup sets and, in a separate call, deletes
 * leftover temporary files.
 */
#include "shop/stale_saves.h"

#include "pictures/picture_file.h"
#include "shop/saved_names.h"
#include "store/backup_restore.h"
#include "store/files.h"

namespace korvana {

std::vector<std::string> recover_interrupted_saves(const std::string& program_dir,
                                                   const std::string& data_dir) {
    const backup_places places = places_of_shop(data_dir, program_dir);
    std::vector<std::string> rolled_back;
    const std::vector<std::string> names = backup_set_names(program_dir);
    // The order matters when two begun sets hold the same file. If it went from A to B to C,
    // undoing the newer save gives B and then the older one A; the other way round it would end at
    // B.
    for (auto name = names.rbegin(); name != names.rend(); ++name)
        if (backup_set_state(program_dir, *name) == set_state::begun) {
            roll_back_backup_set(places, *name, saved_names_of(data_dir));
            rolled_back.push_back(*name);
        }
    remove_unlisted_sets(program_dir);
    return rolled_back;
}

void remove_stale_saves(const std::string& program_dir, const std::string& data_dir) {
    remove_stale_temp_files(program_dir);
    if (data_dir.empty())
        return;
    remove_stale_temp_files(parent_folder(data_dir));
    remove_stale_temp_files(data_dir);
    remove_stale_temp_files(picture_folder(data_dir));
}

} // namespace korvana
