/*
 * Checks the steps before anything is sent: listing the shop's files with size and hash, comparing
 * that list with the manifest of the last publishing, and saving and reading that manifest. The
 * list and the manifest meet in make_publish_plan, which yields the uploads in sending order and
 * the pictures that may go from the server. The listing and manifest tests work on real files in a
 * temporary folder; the plan test uses made-up lists, where short words serve as hashes.
 */
#include "file_helpers.h"
#include "publish/publish_manifest.h"
#include "publish/publish_plan.h"
#include "publish/shop_files.h"
#include "store/files.h"
#include "store/native_path.h"
#include "store/sha256.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace korvana::test {
namespace {

// Keeps the order of the list, so comparing the result checks the sorting as well as the names.
std::vector<std::string> paths_of(const std::vector<shop_file>& files) {
    std::vector<std::string> paths;
    for (const shop_file& file : files)
        paths.push_back(file.path);
    return paths;
}

TEST(shop_files, leave_out_links) {
    temp_folder folder;
    const std::string shop = folder.path();
    std::filesystem::create_directories(native_path(shop + "data"));
    write_bytes(shop + "index.html", "start");
    // With an error code the calls report a failure instead of throwing, so a system that makes no
    // links can be told from a wrong listing.
    std::error_code no_links;
    std::filesystem::create_directory_symlink(native_path(folder.file("data")),
                                              native_path(shop + "etc"), no_links);
    if (!no_links)
        std::filesystem::create_symlink(native_path(shop + "index.html"),
                                        native_path(shop + "data/start.html"), no_links);
#ifdef _WIN32
    if (no_links)
        GTEST_SKIP() << "no links can be made here (Wine makes none; Windows lets only "
                        "administrators): "
                     << no_links.message();
#endif
    ASSERT_FALSE(no_links) << no_links.message();
    // One link leads to a folder and the other to a file; neither is listed, though the second
    // one's target is.
    EXPECT_EQ(paths_of(read_shop_files(shop, shop + "program/")),
              std::vector<std::string>{"index.html"});
}

// Each file holds its own path as its text, so size and hash follow from the name:
// data/products.js has 16 bytes. Of the ten files written three are listed; with the program
// folder elsewhere, the two below program/ make it five.
TEST(shop_files, leave_out_hidden_files_and_the_program_folder) {
    temp_folder folder;
    const std::string shop = folder.path();
    for (const char* f : {"data/img", "engine/.git", "program/Sicherungen", ".cache"})
        std::filesystem::create_directories(native_path(shop + f));
    for (const char* f :
         {"index.html", "data/products.js", "data/img/101.jpg", "data/.products.js.korvana-tmp",
          "data/img/.101.jpg.korvana-tmp", ".htaccess", "engine/.git/config", ".cache/x",
          "program/config.ini", "program/Sicherungen/s.txt"})
        write_bytes(shop + f, f);

    const std::vector<shop_file> files = read_shop_files(shop, shop + "program/");
    EXPECT_EQ(paths_of(files),
              (std::vector<std::string>{"data/img/101.jpg", "data/products.js", "index.html"}));
    EXPECT_EQ(files[1].size, 16u);
    EXPECT_EQ(files[1].sha256, sha256_hex("data/products.js"));
    // A program folder elsewhere leaves the shop's own "program" folder in.
    EXPECT_EQ(read_shop_files(shop, "/elsewhere/").size(), 5u);
}

// A folder of more files than are stamped at once, and names that sort
// otherwise as a folder's than as a file's ("a/" after "a.jpg").
TEST(shop_files, a_large_folder_comes_whole_and_by_path) {
    temp_folder folder;
    const std::string shop = folder.path();
    std::filesystem::create_directories(native_path(shop + "data/img"));
    std::filesystem::create_directories(native_path(shop + "a"));
    // Paths are sorted by their bytes as whole strings, where - . / 0 follow one another: a-b.jpg,
    // a.jpg, a/x.jpg, a0.jpg. A walk that finishes one folder before it sorts the next would put
    // a/x.jpg elsewhere.
    std::vector<std::string> expected{"a/x.jpg", "a.jpg", "a-b.jpg", "a0.jpg"};
    for (int n = 0; n < 2500; ++n)
        expected.push_back("data/img/" + std::to_string(n) + ".jpg");
    for (const std::string& path : expected)
        write_bytes(shop + path, path);
    std::sort(expected.begin(), expected.end());

    const std::vector<shop_file> files = read_shop_files(shop, shop + "program/");
    EXPECT_EQ(paths_of(files), expected);
    for (const shop_file& file : files)
        ASSERT_EQ(file.sha256, sha256_hex(file.path)) << file.path;
}

// The names are held back at the root only: config.ini stays, data/config.ini goes out.
TEST(shop_files, a_program_folder_that_is_the_shop_root_keeps_only_its_own_files_back) {
    const struct {
        const char* path;
        bool published;
    } cases[] = {{"config.ini", false},
                 {"products.dat", false},
                 {"agb.dat", false},
                 {"known_hosts", false},
                 {"veroeffentlicht.txt", false},
                 {"Sicherungen", false},
                 {"korvana", false},
                 {"korvana.exe", false},
                 {"known_certs", false},
                 {"pruefsummen.txt", false},
                 {"veroeffentlicht.txt.journal", false},
                 {"index.html", true},
                 {"data/config.ini", true},
                 {"data/products.js", true}};
    for (const auto& c : cases)
        EXPECT_EQ(is_published_path(c.path, true, ""), c.published) << c.path;
}

TEST(publish_plan, sends_new_and_changed_files_pictures_first_and_pages_last) {
    // Size and hash both count. data/products.js keeps its 4 bytes but has a new hash,
    // engine/x.css keeps its hash but had 3 bytes before; both are sent. 101.jpg and welcome.js
    // match in both and are left out.
    const std::vector<shop_file> shop = {
        {"agb.html", 3, "a1"},        {"data/img/101.jpg", 5, "p1"}, {"data/products.js", 4, "s2"},
        {"data/welcome.js", 4, "w1"}, {"engine/x.css", 2, "c1"},     {"index.HTM", 1, "i1"},
        {"logo.JPG", 1, "l1"}};
    // Four entries are no longer in the shop, but just 102.jpg is removable: 103.jpg lies a folder
    // deeper, notes.txt is no picture and old.jpg lies outside data/img/.
    publish_manifest last{"t",
                          {{"data/welcome.js", {4, "w1"}},
                           {"data/products.js", {4, "s1"}},
                           {"engine/x.css", {3, "c1"}},
                           {"data/img/101.jpg", {5, "p1"}},
                           {"data/img/102.jpg", {5, "p2"}},
                           {"data/img/sub/103.jpg", {5, "p3"}},
                           {"data/img/notes.txt", {5, "n1"}},
                           {"old.jpg", {5, "o1"}}}};
    const publish_plan plan = make_publish_plan(shop, last, "data/img/");
    // The stylesheet and the picture come first, by path; the script follows, and pages go last,
    // index.HTM with its upper-case ending among them.
    EXPECT_EQ(paths_of(plan.uploads),
              (std::vector<std::string>{"engine/x.css", "logo.JPG", "data/products.js", "agb.html",
                                        "index.HTM"}));
    // Only pictures directly in the picture folder may be removed.
    EXPECT_EQ(plan.removable_pictures, std::vector<std::string>{"data/img/102.jpg"});
}

TEST(publish_plan, finds_the_picture_folder_below_the_shop_root) {
    EXPECT_EQ(picture_folder_of("/srv/shop/data/"), "data/img/");
#ifdef _WIN32
    // A backslash separates folders on Windows; on other systems it is a plain character of a
    // name.
    EXPECT_EQ(picture_folder_of("C:\\shop\\daten\\"), "daten/img/");
    EXPECT_EQ(picture_folder_of("C:\\shop/daten"), "daten/img/");
#endif
    EXPECT_EQ(picture_folder_of("/srv/shop/data"), "data/img/");
}

TEST(publish_manifest, round_trips_and_belongs_to_one_target) {
    temp_folder folder;
    const std::string path = folder.file("veroeffentlicht.txt");
    // The folder is joined on with a slash of its own, so an absolute one gives two in a row.
    const std::string target = publish_target("anna", "shop.example", 22, "/var/www");
    EXPECT_EQ(target, "anna@shop.example:22//var/www");
    // The first path holds a tab, which is also the separator. It must come back whole, so size
    // and hash have to be told from the end of the line.
    publish_manifest manifest{target,
                              {{"a\tb.html", {12, std::string(64, 'a')}},
                               {"data/img/101.jpg", {0, std::string(64, 'b')}}}};
    save_publish_manifest(path, manifest);
    EXPECT_EQ(read_bytes(path), "Ziel: anna@shop.example:22//var/www\r\n"
                                "a\tb.html\t12\t" +
                                    std::string(64, 'a') +
                                    "\r\n"
                                    "data/img/101.jpg\t0\t" +
                                    std::string(64, 'b') + "\r\n");
    EXPECT_EQ(read_publish_manifest(path, target).files, manifest.files);
    // Another server or folder, a missing file: nothing counts as published.
    EXPECT_TRUE(read_publish_manifest(path, "anna@shop.example:22/www").files.empty());
    EXPECT_TRUE(read_publish_manifest(folder.file("none.txt"), target).files.empty());
}

TEST(publish_manifest, passes_over_lines_not_of_its_form) {
    temp_folder folder;
    const std::string path = folder.file("veroeffentlicht.txt");
    // One fault a line: no size, a size with a letter, a hash of 3 characters, an empty path, no
    // fields at all. Only ok.js is whole.
    write_bytes(path, "Ziel: t\n"
                      "ok.js\t3\t" +
                          std::string(64, 'c') +
                          "\n"
                          "no-size\t\t" +
                          std::string(64, 'c') +
                          "\n"
                          "bad-size\t3x\t" +
                          std::string(64, 'c') +
                          "\n"
                          "short-hash\t3\tabc\n"
                          "\t3\t" +
                          std::string(64, 'c') +
                          "\n"
                          "nothing\n");
    const publish_manifest manifest = read_publish_manifest(path, "t");
    // Stops here on a wrong count, since at() below throws if ok.js is missing.
    ASSERT_EQ(manifest.files.size(), 1u);
    EXPECT_EQ(manifest.files.at("ok.js").size, 3u);
}

} // namespace
} // namespace korvana::test
