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

// "Läden – neu" and "Preis € „neu“ …" as the program holds them: code-page
// bytes on Windows (0x80-0x9F among them), UTF-8 elsewhere.
const std::string shop_name = text_to_path("L\xE4"
                                           "den \x96 neu");
const std::string file_name = text_to_path("Preis \x80 \x84neu\x93 \x85.dat");

// The names as the file system holds them, made without the conversion under
// test.
const fs::path shop_native = fs::path(u8"L\u00E4den \u2013 neu");
const fs::path file_native = fs::path(u8"Preis \u20AC \u201Eneu\u201C \u2026.dat");

TEST(native_path, every_byte_of_the_code_page_reaches_its_file_name) {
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

TEST(native_path, round_trips_and_leaves_out_names_the_code_page_cannot_hold) {
    std::string every_byte;
    for (int b = 1; b < 256; ++b)
        if (!is_separator(static_cast<char>(b)))
            every_byte += static_cast<char>(b);
    EXPECT_EQ(path_text(native_path(every_byte)), every_byte);

    temp_folder temp;
    write_bytes(temp.file("a.dat"), "");
    const fs::path omega = native_path(temp.path()) / fs::path(u8"\u03A9.dat");
    write_bytes(temp.file("b.dat"), "");
    std::ofstream(omega) << "x";
    ASSERT_TRUE(fs::exists(omega));
#ifdef _WIN32
    EXPECT_EQ(path_text(omega), std::nullopt);
    EXPECT_EQ(files_in(temp.path()), (std::vector<std::string>{"a.dat", "b.dat"}));
#else
    EXPECT_EQ(files_in(temp.path()), (std::vector<std::string>{"a.dat", "b.dat", "\u03A9.dat"}));
#endif
}

} // namespace
} // namespace korvana::test
