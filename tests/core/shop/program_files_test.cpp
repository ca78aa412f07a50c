/*
 * Checks how the picture settings in config.ini's image section are read and written. Both tests
 * begin without a config.ini, so what they read comes either from a default or from a write made
 * just before.
 */
#include "shop/program_files.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

namespace korvana::test {
namespace {

TEST(picture_smoothing, only_smooth_1_turns_it_on_so_existing_folders_keep_the_nearest_pick) {
    temp_folder folder;
    settings_file config(folder.file("config.ini"));
    EXPECT_FALSE(smoothing_on(config)); // no file
    config.write_setting("image", "width", "300");
    EXPECT_FALSE(smoothing_on(config)); // no key
    // Only the text 1 turns smoothing on; an empty value, another number or a word leaves it off.
    const std::pair<const char*, bool> values[] = {
        {"1", true}, {"0", false}, {"", false}, {"2", false}, {"ja", false}};
    for (const auto& [value, on] : values) {
        SCOPED_TRACE(value);
        config.write_setting("image", "smooth", value);
        EXPECT_EQ(smoothing_on(config), on);
    }
    write_smoothing(config, true);
    EXPECT_EQ(config.read_setting("image", "smooth", ""), "1");
    write_smoothing(config, false);
    EXPECT_EQ(config.read_setting("image", "smooth", ""), "0");
}

TEST(picture_smoothing, a_folder_set_up_anew_gets_300_by_300_reduced_smoothly) {
    temp_folder folder;
    settings_file config(folder.file("config.ini"));
    write_new_folder_picture_settings(config);
    // The fallback 0 differs from 300, so a key that was not written fails here.
    EXPECT_EQ(config.read_number_setting("image", "width", 0), 300);
    EXPECT_EQ(config.read_number_setting("image", "height", 0), 300);
    EXPECT_TRUE(smoothing_on(config));
}

} // namespace
} // namespace korvana::test
