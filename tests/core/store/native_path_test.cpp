#include "store/codec.h"
#include "store/files.h"
#include "store/native_path.h"

#include "file_helpers.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace korvana::test {
namespace {

namespace fs = std::filesystem;

// Names with characters inside and outside the code page, as a folder of the
// user Şahin or a photo from "Markt Łódź" has them; the program holds them as
// UTF-8.
const std::string shop_name = "\xC5\x9E"
                              "ahin \xC5\x81\xC3\xB3"
                              "d\xC5\xBA \xC5\x99 \xE2\x80\x93 \xE2\x82\xAC";
const std::string file_name = text_to_path("Preis \x80 \x84neu\x93 \x85.dat");

// The names as the file system holds them, made without the conversion under
// test.
const fs::path shop_native = fs::path(u8"\u015Eahin \u0141\u00F3d\u017A \u0159 \u2013 \u20AC");
const fs::path file_native = fs::path(u8"Preis \u20AC \u201Eneu\u201C \u2026.dat");

TEST(native_path, every_character_reaches_its_file_name) {
    temp_folder temp;
    const std::string folder = temp.path() + shop_name + native_separator;
    make_folders(folder);
    save_file(folder + file_name, "12,95");

    const fs::path on_disk = native_path(temp.path()) / shop_native / file_native;
    ASSERT_TRUE(fs::is_regular_file(on_disk));
    EXPECT_EQ(read_bytes(path_text(on_disk).value()), "12,95");
    EXPECT_EQ(read_file(folder + file_name), "12,95");
    EXPECT_TRUE(file_exists(folder + file_name));
    EXPECT_TRUE(folder_exists(folder));
    EXPECT_TRUE(can_replace(folder + file_name));
    EXPECT_EQ(folders_in(temp.path()), std::vector<std::string>{shop_name});
    EXPECT_EQ(files_in(folder), std::vector<std::string>{file_name});

    remove_file(folder + file_name);
    EXPECT_FALSE(fs::exists(on_disk));
    EXPECT_TRUE(remove_folder_tree(folder));
    EXPECT_FALSE(fs::exists(native_path(temp.path()) / shop_native));
}

TEST(native_path, round_trips_every_character) {
    std::string every_byte;
    for (int b = 1; b < 256; ++b)
        if (!is_separator(static_cast<char>(b)))
            every_byte += static_cast<char>(b);
    const std::string all = text_to_path(every_byte) + "\xCE\xA9\xF0\x9F\x9B\x8D";
    EXPECT_EQ(path_text(native_path(all)), all);
}

} // namespace
} // namespace korvana::test
