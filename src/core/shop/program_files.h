#pragma once
// The program folder's own files: config.ini with its sections and keys, and
// the nine working copies. The one table of them.

#include "shop/script_files.h"
#include "shop/text_pages.h"
#include "store/settings.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace korvana {

inline constexpr std::string_view config_file_name = "config.ini";

struct setting_name {
    std::string_view section;
    std::string_view key;
};
inline constexpr setting_name data_folder_setting{"options", "dir"};
inline constexpr setting_name picture_width_setting{"image", "width"};
inline constexpr setting_name picture_height_setting{"image", "height"};
// 1: pictures made smaller are reduced smoothly; absent or 0: nearest
// neighbour, as before the setting existed.
inline constexpr setting_name picture_smoothing_setting{"image", "smooth"};

// Where and how the shop is published: the [publish] section.
inline constexpr setting_name publish_host_setting{"publish", "host"};
inline constexpr setting_name publish_port_setting{"publish", "port"};
inline constexpr setting_name publish_user_setting{"publish", "user"};
inline constexpr setting_name publish_folder_setting{"publish", "folder"};
inline constexpr setting_name publish_login_setting{"publish", "login"}; // "key" or "password"
inline constexpr setting_name publish_key_file_setting{"publish", "keyfile"};
inline constexpr setting_name publish_keyring_setting{"publish", "keyring"};   // 1: keep it
inline constexpr setting_name publish_protocol_setting{"publish", "protocol"}; // sftp|ftps|ftp
inline constexpr setting_name publish_resend_setting{"publish",
                                                     "resend"}; // 1: every file next time
// What was last published where, and the servers' accepted host keys.
inline constexpr std::string_view publish_manifest_name = "veroeffentlicht.txt";
inline constexpr std::string_view known_hosts_name = "known_hosts";
inline constexpr std::string_view known_certs_name = "known_certs";
// The hashes of the shop's files as the last publish read them.
inline constexpr std::string_view publish_hashes_name = "pruefsummen.txt";
// The program file itself (on Windows with its suffix).
inline constexpr std::string_view program_file_stem = "korvana";

inline constexpr std::size_t working_copy_count = shop_text_count + 2;

// In the order start-up loads them: the seven texts as their table lists
// them, then the categories and the products.
inline constexpr std::array<std::string_view, working_copy_count> working_copy_names = [] {
    std::array<std::string_view, working_copy_count> names{};
    for (std::size_t i = 0; i < shop_text_count; ++i)
        names[i] = text_page_table[i].working_copy;
    names[shop_text_count] = category_script.working_copy;
    names[shop_text_count + 1] = product_script.working_copy;
    return names;
}();

// Whether config.ini asks for the smooth reduction.
bool smoothing_on(const settings_file& config);
void write_smoothing(settings_file& config, bool on);

// The picture settings of a program folder set up anew (by the program or
// its tools): 300 x 300, reduced smoothly.
void write_new_folder_picture_settings(settings_file& config);

} // namespace korvana
