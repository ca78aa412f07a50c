#include "shop/stale_saves.h"

#include "pictures/picture_file.h"
#include "store/files.h"

namespace korvana {

void remove_stale_saves(const std::string& program_dir, const std::string& data_dir) {
    remove_stale_temp_files(program_dir);
    if (data_dir.empty())
        return;
    remove_stale_temp_files(data_dir);
    remove_stale_temp_files(picture_folder(data_dir));
}

} // namespace korvana
