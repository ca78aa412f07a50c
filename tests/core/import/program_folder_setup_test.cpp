#include "import/program_folder_setup.h"
#include "shop/program_files.h"
#include "store/files.h"
#include "store/line_list.h"
#include "store/settings.h"

#include "file_helpers.h"
#include "shop_fixture.h"
#include "source_paths.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <string>

namespace korvana::test {
namespace {

const std::string demo_template = with_native_separators(source_path("demo-shop/"));

// A program folder in a folder named as a user named Şahin might have it.
class program_folder_setup_test : public ::testing::Test {
protected:
    temp_folder temp;
    std::string program = temp.file("\xC5\x9E"
                                    "ahin \xC5\x81\xC3\xB3"
                                    "d\xC5\xBA \xC5\x99 \xE2\x80\x93 \xE2\x82\xAC") +
                          native_separator;
    void SetUp() override { make_folders(program); }
};

// Portable beside portabel.txt and on a system without a per-user folder for
// programs' data; else in that folder.
TEST_F(program_folder_setup_test, the_program_folder_is_chosen_by_the_marker_and_the_system) {
    const std::string exe = program;
    const std::string local = temp.file("Local");
    const std::string installed = local + native_separator + "Korvana" + native_separator;
    EXPECT_EQ(program_folder_for(exe, local), installed);
    EXPECT_EQ(program_folder_for(exe, local + native_separator), installed);
    EXPECT_EQ(program_folder_for(exe, ""), exe);
    make_folders(exe + "portabel.txt"); // a folder of that name is no marker
    EXPECT_EQ(program_folder_for(exe, local), installed);
    ASSERT_TRUE(remove_folder_tree(exe + "portabel.txt"));
    write_bytes(exe + "portabel.txt", "");
    EXPECT_EQ(program_folder_for(exe, local), exe);
}

TEST_F(program_folder_setup_test, a_first_start_takes_over_a_copy_of_the_demo_shop) {
    const auto shop = set_up_first_start(program, demo_template);
    ASSERT_EQ(shop, program + "demo-shop" + native_separator);

    const std::string data = with_native_separators("demo-shop/data/");
    settings_file config(program + std::string(config_file_name));
    EXPECT_EQ(config.read_path_setting("options", "dir", ""), data);
    EXPECT_EQ(config.read_number_setting("image", "width", 0), 300);
    EXPECT_EQ(read_file(program + data + "products.js"),
              read_file(demo_template + with_native_separators("data/products.js")));
    EXPECT_EQ(read_file(*shop + "index.html"), read_file(demo_template + "index.html"));
    EXPECT_TRUE(folder_exists(program + data + "img"));
    for (const std::string_view name : working_copy_names)
        EXPECT_TRUE(file_exists(program + std::string(name))) << name;
    line_list products;
    products.load_lines(program + "products.dat");
    EXPECT_GT(products.count(), 0);
    EXPECT_FALSE(is_fresh_program_folder(program));
}

// A new version starts on a folder holding the owner's data: nothing of it
// changes, also when only config.ini or only a working copy is there.
TEST_F(program_folder_setup_test, a_start_on_the_owners_data_touches_nothing) {
    const struct {
        const char* name;
        std::vector<std::string> files;
    } cases[] = {
        {"everything",
         {"config.ini", "products.dat", "categories.dat", "veroeffentlicht.txt", "known_hosts",
          with_native_separators("Sicherungen/2026-12-01 10-00-00/products.dat")}},
        {"config.ini alone", {"config.ini"}},
        {"a working copy alone", {"welcome.dat"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(remove_folder_tree(program));
        for (const std::string& file : c.files) {
            make_folders(folder_of(program + file));
            write_bytes(program + file, "[options]\r\ndir=D:\\MeinShop\\data\\\r\n" + file);
        }
        const auto before = snapshot(program);
        EXPECT_EQ(set_up_first_start(program, demo_template), std::nullopt);
        EXPECT_EQ(snapshot(program), before);
    }
}

TEST_F(program_folder_setup_test, without_the_demo_shop_nothing_is_set_up) {
    EXPECT_EQ(set_up_first_start(program, temp.file("Vorlage/demo-shop/")), std::nullopt);
    EXPECT_TRUE(snapshot(program).empty());
}

// A demo shop left from an earlier set-up keeps what the owner changed in it.
TEST_F(program_folder_setup_test, a_demo_shop_already_there_keeps_its_files) {
    make_folders(program + "demo-shop" + native_separator);
    write_bytes(program + with_native_separators("demo-shop/index.html"), "mine");
    ASSERT_TRUE(set_up_first_start(program, demo_template));
    EXPECT_EQ(read_bytes(program + with_native_separators("demo-shop/index.html")), "mine");
    EXPECT_EQ(read_file(program + with_native_separators("demo-shop/agb.html")),
              read_file(demo_template + "agb.html"));
}

} // namespace
} // namespace korvana::test
