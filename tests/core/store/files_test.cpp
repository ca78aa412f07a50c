#include "store/error.h"
#include "store/files.h"

#include "file_helpers.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "small_file_system.h"

namespace korvana::test {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

std::vector<std::string> names_in(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The kind and message of the error `action` raises.
std::string error_of(const std::function<void()>& action) {
    try {
        action();
    } catch (const error& e) {
        return std::to_string(static_cast<int>(e.kind())) + " " + e.what();
    }
    return "no error";
}

std::string expected(error_kind kind, const std::string& message) {
    return std::to_string(static_cast<int>(kind)) + " " + message;
}

TEST(files, read_file_gives_every_byte) {
    test::temp_folder dir;
    const std::string bytes = "a\0b\r\n\xE4\xFF\r"s + std::string(100'000, 'x');
    test::write_bytes(dir.file("f"), bytes);
    EXPECT_EQ(read_file(dir.file("f")), bytes);
    test::write_bytes(dir.file("empty"), "");
    EXPECT_EQ(read_file(dir.file("empty")), "");
#ifdef __linux__
    EXPECT_NE(read_file("/proc/self/status").find("Name:"), std::string::npos); // reports size 0
#endif
}

TEST(files, read_file_fails_with_the_file_open_error) {
    test::temp_folder dir;
    fs::create_directory(dir.file("folder"));
    for (const std::string& path : {dir.file("missing"), dir.file("folder"), dir.path(), ""s})
        EXPECT_EQ(error_of([&] { read_file(path); }),
                  expected(error_kind::file_open, "Cannot open file " + path));
}

#ifndef _WIN32
TEST(files, read_file_of_an_unreadable_file_fails_with_the_file_open_error) {
    test::temp_folder dir;
    const std::string path = dir.file("secret.dat");
    test::write_bytes(path, "a\r\n");
    ::chmod(path.c_str(), 0);
    ::chmod(dir.path().c_str(), 0777);
    test::hand_over(path);
    const int result = test::as_other_user([&] {
        return error_of([&] { read_file(path); }) ==
                       expected(error_kind::file_open, "Cannot open file " + path)
                   ? 0
                   : 1;
    });
    EXPECT_EQ(result, 0);
}
#endif

TEST(files, save_file_creates_and_replaces_leaving_nothing_else) {
    test::temp_folder dir;
    const std::string path = dir.file("products.dat");
    save_file(path, "old\r\n");
    EXPECT_EQ(test::read_bytes(path), "old\r\n");
    save_file(path, "new\0\xE4"s);
    EXPECT_EQ(test::read_bytes(path), "new\0\xE4"s);
    save_file(path, "");
    EXPECT_EQ(test::read_bytes(path), "");
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"products.dat"});
}

#ifndef _WIN32
TEST(files, save_file_keeps_permissions_and_links) {
    test::temp_folder dir;
    const std::string path = dir.file("a.dat");
    test::write_bytes(path, "old");
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    save_file(path, "new");
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    fs::create_symlink(path, dir.file("link.dat"));
    save_file(dir.file("link.dat"), "through the link");
    EXPECT_TRUE(fs::is_symlink(dir.file("link.dat")));
    EXPECT_EQ(test::read_bytes(path), "through the link");
}
#endif

TEST(files, failed_save_leaves_the_old_file_whole) {
    test::temp_folder dir;
    const std::string old_bytes = "12|Schuhe\r\n";
    const std::string readonly = dir.file("readonly.dat");
    test::write_bytes(readonly, old_bytes);
    fs::permissions(readonly, fs::perms::owner_read | fs::perms::group_read);
    fs::create_directory(dir.file("folder"));

    for (const std::string& path :
         {readonly, dir.file("missing/products.dat"), dir.file("folder"), dir.file("folder/"), ""s})
        EXPECT_EQ(error_of([&] { save_file(path, "new bytes\r\n"); }),
                  expected(error_kind::file_create, "Cannot create file " + path));
    EXPECT_EQ(test::read_bytes(readonly), old_bytes);
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"folder", "readonly.dat"}));
    EXPECT_TRUE(names_in(dir.file("folder")).empty());
}

TEST(files, save_onto_a_full_file_system_leaves_the_old_file_whole) {
#ifdef __linux__
    test::temp_folder dir;
    const std::string folder = dir.file("small");
    fs::create_directory(folder);
    test::small_file_system small(folder);
    if (!small.mounted())
        GTEST_SKIP() << "cannot mount a small tmpfs here (needs root or CAP_SYS_ADMIN)";

    const std::string path = folder + "/products.dat";
    const std::string old_bytes(20'000, 'o');
    save_file(path, old_bytes);
    EXPECT_EQ(error_of([&] { save_file(path, std::string(200'000, 'n')); }),
              expected(error_kind::write, "Stream write error"));
    EXPECT_EQ(test::read_bytes(path), old_bytes);
    EXPECT_EQ(names_in(folder), std::vector<std::string>{"products.dat"});
#else
    GTEST_SKIP() << "needs a Linux tmpfs";
#endif
}

TEST(files, file_and_folder_tests) {
    test::temp_folder dir;
    test::write_bytes(dir.file("f"), "");
    fs::create_directory(dir.file("d"));
    EXPECT_TRUE(file_exists(dir.file("f")));
    EXPECT_FALSE(file_exists(dir.file("d")));
    EXPECT_FALSE(file_exists(dir.file("missing")));
    EXPECT_FALSE(file_exists(""));
    EXPECT_TRUE(folder_exists(dir.file("d")));
    EXPECT_TRUE(folder_exists(dir.path()));
    EXPECT_FALSE(folder_exists(dir.file("f")));
    EXPECT_FALSE(folder_exists(""));
}

TEST(files, parent_and_own_folder) {
    const struct {
        const char* folder;
        const char* parent;
    } cases[] = {
        {"/srv/shop/data/", "/srv/shop/"},
        {"/srv/shop/data", "/srv/shop/"},
        {"/srv/shop/public/", "/srv/shop/"},
        {"/data/", "/"},
        {"/", "/"},
        {"shop/data/", "shop/"},
        {"data", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parent_folder(c.folder), c.parent) << c.folder;
    EXPECT_EQ(folder_of("/srv/shop/data/welcome.js"), "/srv/shop/data/");
    EXPECT_EQ(folder_of("/srv/shop/data/"), "/srv/shop/data/");
    EXPECT_EQ(folder_of("welcome.js"), "");
}

} // namespace
} // namespace korvana::test
