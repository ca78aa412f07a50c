/*
 * Reads and writes the picture settings in config.ini, where smoothing is kept as the number 1 or
 * 0.
 */
#include "shop/program_files.h"

namespace korvana {

// Only 1 means on: a missing key falls back to 0, and any other number counts as off too.
bool smoothing_on(const settings_file& config) {
    return config.read_number_setting(picture_smoothing_setting.section,
                                      picture_smoothing_setting.key, 0) == 1;
}

void write_smoothing(settings_file& config, bool on) {
    config.write_number_setting(picture_smoothing_setting.section, picture_smoothing_setting.key,
                                on ? 1 : 0);
}

void write_new_folder_picture_settings(settings_file& config) {
    config.write_number_setting(picture_width_setting.section, picture_width_setting.key, 300);
    config.write_number_setting(picture_height_setting.section, picture_height_setting.key, 300);
    write_smoothing(config, true);
}

} // namespace korvana
