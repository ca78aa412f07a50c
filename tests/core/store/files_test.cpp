/*
 * Exercises file reading, saving, clean-up and path helpers on real files in a temporary folder. A
 * save puts the new bytes in a temporary file beside the target, which takes over the target's
 * name on commit, so the tests compare both the target's bytes and the folder listing after
 * success, refusal, a full disk and a kill. Errors are compared as strings: error_of and expected
 * build the same form from the kind and the first message line. Tests that depend on a platform's
 * permissions, links or processes are compiled only there.
 */
#include "message_helpers.h"
#include "store/error.h"
#include "store/file_bytes.h"
#include "store/files.h"
#include "store/native_path.h"

#include "file_helpers.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "small_file_system.h"

namespace korvana::test {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Lists one folder level, including names that start with a dot, which is how a leftover temporary
// file shows up. Directory order is unspecified, so the names are sorted and can be compared with
// a literal list.
std::vector<std::string> names_in(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(native_path(folder)))
        names.push_back(path_text(entry.path().filename()).value());
    std::sort(names.begin(), names.end());
    return names;
}

// The kind and message of the error `action` raises.
std::string error_of(const std::function<void()>& action) {
    // Only the store's error type is caught; another exception leaves the helper and fails the
    // test. "no error" cannot match a result of expected, which begins with the kind's number.
    try {
        action();
    } catch (const error& e) {
        return std::to_string(static_cast<int>(e.kind())) + " " + first_line(e.what());
    }
    return "no error";
}

std::string expected(error_kind kind, const std::string& message) {
    return std::to_string(static_cast<int>(kind)) + " " + message;
}

// read_file_bytes too, a large file in parts at once.
TEST(files, read_file_gives_every_byte) {
    test::temp_folder dir;
    // The s suffix keeps the zero byte, at which a string made from a plain literal would end. CR,
    // LF and bytes above 127 would expose a text-mode or character conversion.
    const std::string bytes = "a\0b\r\n\xE4\xFF\r"s + std::string(100'000, 'x');
    std::string large(9'000'001, '\0');
    for (std::size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<char>(i * 7 % 251);
    for (const std::string& content : {bytes, large, ""s}) {
        test::write_bytes(dir.file("f"), content);
        EXPECT_EQ(read_file(dir.file("f")), content);
        EXPECT_TRUE(read_file_bytes(dir.file("f")).view() == content);
    }
#ifdef __linux__
    // A reader that trusted the reported size would return nothing here; the text only comes from
    // reading on to the end.
    EXPECT_NE(read_file("/proc/self/status").find("Name:"), std::string::npos); // reports size 0
    EXPECT_NE(read_file_bytes("/proc/self/status").view().find("Name:"), std::string::npos);
#endif
}

TEST(files, read_file_fails_with_the_file_open_error) {
    test::temp_folder dir;
    fs::create_directory(native_path(dir.file("folder")));
    for (const std::string& path : {dir.file("missing"), dir.file("folder"), dir.path(), ""s}) {
        EXPECT_EQ(error_of([&] { read_file(path); }),
                  expected(error_kind::file_open, "Cannot open file " + path));
        EXPECT_EQ(error_of([&] { read_file_bytes(path); }),
                  expected(error_kind::file_open, "Cannot open file " + path));
    }
}

#ifndef _WIN32
TEST(files, read_file_of_an_unreadable_file_fails_with_the_file_open_error) {
    test::temp_folder dir;
    const std::string path = dir.file("secret.dat");
    test::write_bytes(path, "a\r\n");
    ::chmod(path.c_str(), 0);
    ::chmod(dir.path().c_str(), 0777);
    test::hand_over(path);
    // Mode 0 does not stop root from reading, so the attempt runs as another user. The folder is
    // opened to that user above, so the refusal comes from the file itself. The callback reduces
    // both comparisons to one number, 0 when each read was refused as expected.
    const int result = test::as_other_user([&] {
        const auto refused = expected(error_kind::file_open, "Cannot open file " + path);
        return error_of([&] { read_file(path); }) == refused &&
                       error_of([&] { read_file_bytes(path); }) == refused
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
TEST(files, save_file_keeps_permissions) {
    test::temp_folder dir;
    const std::string path = dir.file("a.dat");
    test::write_bytes(path, "old");
    fs::permissions(native_path(path),
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    save_file(path, "new");
    // A save brings in a new file, so the old mode, here 0640, has to be carried over to it; the
    // default for new files would otherwise decide who can read the data.
    EXPECT_EQ(fs::status(native_path(path)).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}
#else
TEST(files, save_file_keeps_the_attributes) {
    test::temp_folder dir;
    const std::string path = dir.file("a.dat");
    test::write_bytes(path, "old");
    const std::wstring wide = native_path(path).wstring();
    ASSERT_TRUE(SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
    save_file(path, "new");
    EXPECT_EQ(test::read_bytes(path), "new");
    // The archive bit is left out of the mask because Windows sets it by itself when a file is
    // written. Of the three bits kept, hidden must survive and the others must stay clear.
    EXPECT_EQ(GetFileAttributesW(wide.c_str()) &
                  (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM),
              static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN));
}
#endif

#ifndef _WIN32

// A link planted at a target must not redirect the save to another file, nor
// be replaced by one: live, dangling and looping links alike.
TEST(files, save_onto_a_symbolic_link_is_refused_and_changes_nothing) {
    test::temp_folder dir;
    const std::string elsewhere = dir.file("elsewhere.dat");
    test::write_bytes(elsewhere, "not the shop's");
    // live points at an existing file, dangling at a name that does not exist, and loop at itself,
    // so following them would respectively overwrite, create or fail.
    fs::create_symlink(native_path(elsewhere), native_path(dir.file("live.dat")));
    fs::create_symlink(native_path(dir.file("missing.dat")), native_path(dir.file("dangling.dat")));
    fs::create_symlink(native_path(dir.file("loop.dat")), native_path(dir.file("loop.dat")));

    for (const char* name : {"live.dat", "dangling.dat", "loop.dat"}) {
        const std::string path = dir.file(name);
        const fs::path pointed_at = fs::read_symlink(native_path(path));
        EXPECT_EQ(error_of([&] { save_file(path, "new"); }),
                  expected(error_kind::file_create, "Cannot create file " + path));
        EXPECT_TRUE(fs::is_symlink(native_path(path))) << name;
        EXPECT_EQ(fs::read_symlink(native_path(path)), pointed_at) << name;
    }
    for (const char* name : {"live.dat", "dangling.dat", "loop.dat"})
        EXPECT_FALSE(can_replace(dir.file(name))) << name;
    EXPECT_TRUE(can_replace(elsewhere));
    EXPECT_EQ(test::read_bytes(elsewhere), "not the shop's");
    // missing.dat must not appear: it would if the save had followed the dangling link and created
    // its target.
    EXPECT_EQ(names_in(dir.path()),
              (std::vector<std::string>{"dangling.dat", "elsewhere.dat", "live.dat", "loop.dat"}));
}

// The saved path gets the new bytes as a file of its own; the other name of
// the hard link keeps the old ones.
TEST(files, save_onto_a_hard_link_replaces_that_name_only) {
    test::temp_folder dir;
    const std::string path = dir.file("products.dat");
    test::write_bytes(path, "old");
    fs::create_hard_link(native_path(path), native_path(dir.file("other.dat")));
    save_file(path, "new");
    EXPECT_EQ(test::read_bytes(path), "new");
    EXPECT_EQ(test::read_bytes(dir.file("other.dat")), "old");
    // The count was 2 before the save. 1 shows that the path now names a new file; rewriting the
    // old one in place would have kept 2 and changed other.dat as well.
    EXPECT_EQ(fs::hard_link_count(native_path(path)), 1u);
}
#endif

TEST(files, failed_save_leaves_the_old_file_whole) {
    test::temp_folder dir;
    const std::string old_bytes = "12|Schuhe\r\n";
    const std::string readonly = dir.file("readonly.dat");
    test::write_bytes(readonly, old_bytes);
    fs::permissions(native_path(readonly), fs::perms::owner_read | fs::perms::group_read);
    fs::create_directory(native_path(dir.file("folder")));

    // On POSIX systems a rename needs write permission for the folder, not for the file it
    // replaces, so the read-only target has to be refused by a check of its own. The other paths
    // lie in a missing folder, name a folder with or without a final separator, or are empty.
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
    fs::create_directory(native_path(folder));
    test::small_file_system small(folder);
    if (!small.mounted())
        GTEST_SKIP() << "cannot mount a small tmpfs here (needs root or CAP_SYS_ADMIN)";

    const std::string path = folder + "/products.dat";
    const std::string old_bytes(20'000, 'o');
    save_file(path, old_bytes);
    // 20,000 bytes fit and 200,000 do not. The space runs out while the new bytes are written,
    // hence the write error and not file_create; the old bytes stay because the target is replaced
    // only once the new ones are complete.
    EXPECT_EQ(error_of([&] { save_file(path, std::string(200'000, 'n')); }),
              expected(error_kind::write, "Stream write error"));
    EXPECT_EQ(test::read_bytes(path), old_bytes);
    EXPECT_EQ(names_in(folder), std::vector<std::string>{"products.dat"});
#else
    GTEST_SKIP() << no_small_file_system;
#endif
}

// Names as long as the file system allows still save: the temporary name is
// cut to fit, and two long names with the same start get temporary names of
// their own. One byte more is the file system's refusal, the file-create error.
// Links and junctions are refused; cloud files (OneDrive), deduplicated files
// and every other kind of reparse point are files.
TEST(files, only_links_and_junctions_among_reparse_points_are_refused) {
    const struct {
        std::uint32_t tag;
        bool refused;
    } cases[] = {
        {0xA000000C, true},  // IO_REPARSE_TAG_SYMLINK
        {0xA0000003, true},  // IO_REPARSE_TAG_MOUNT_POINT (a junction)
        {0x9000001A, false}, // IO_REPARSE_TAG_CLOUD (OneDrive)
        {0x9000601A, false}, // IO_REPARSE_TAG_CLOUD_6
        {0x9000701A, false}, // IO_REPARSE_TAG_CLOUD_7
        {0x80000013, false}, // IO_REPARSE_TAG_DEDUP
        {0x80000017, false}, // IO_REPARSE_TAG_WOF (compressed system files)
        {0x8000001B, false}, // IO_REPARSE_TAG_APPEXECLINK
        {0x00000000, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(refuses_reparse_tag(c.tag), c.refused) << std::hex << c.tag;
}

TEST(files, names_up_to_255_bytes_save) {
    test::temp_folder dir;
    std::vector<std::string> names;
    // A name in the form .welcome.js.korvana-tmp is 13 bytes longer than its target's. 248 + 13 is
    // 261, over the limit of 255, so none of these lengths fits without a cut.
    for (std::size_t length = 248; length <= 255; ++length)
        names.push_back(std::string(length, 'n'));
    // Differs from the name of 255 n only in its last byte, so a cut start alone would give both
    // the same temporary name.
    names.push_back(std::string(254, 'n') + "m");
    std::string umlauts;
    while (umlauts.size() < 254)
        umlauts += "\xC3\xA4"; // ä in UTF-8
    names.push_back(umlauts + "x");

    // Everything is staged before the first commit. Were two names to share a temporary file,
    // one's bytes would overwrite the other's and the comparison below would fail. The vector also
    // grows without reserve, so staged files are relocated while pending, and the object left
    // behind must not take the temporary file with it.
    std::vector<staged_file> staged;
    for (const std::string& name : names) {
        const std::string temp = temp_file_name(name);
        EXPECT_LE(temp.size(), 255u) << name.size();
        EXPECT_TRUE(is_temp_file_name(temp)) << name.size();
        test::write_bytes(dir.file(name), "old");
        staged.emplace_back(dir.file(name), name);
    }
    for (staged_file& file : staged)
        file.commit();
    for (const std::string& name : names)
        EXPECT_EQ(test::read_bytes(dir.file(name)), name) << name.size();
    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(names_in(dir.path()), sorted);

    // The cut keeps whole characters.
    const std::string temp = temp_file_name(umlauts + "x");
    // A cut name is a dot, the kept start, then ~ and the rest. substr skips the dot and stops
    // before the ~. Each ä takes two bytes, so an odd length would mean half a character.
    const std::string kept = temp.substr(1, temp.find('~') - 1);
    EXPECT_TRUE(umlauts.starts_with(kept));
    EXPECT_EQ(kept.size() % 2, 0u);

    const std::string too_long = dir.file(std::string(256, 'n'));
    EXPECT_EQ(error_of([&] { save_file(too_long, "x"); }),
              expected(error_kind::file_create, "Cannot create file " + too_long));
    EXPECT_EQ(names_in(dir.path()), sorted);
}

// A temporary file left by a killed save goes with the next save of its
// target, also when something planted a link at its name.
TEST(files, save_removes_the_temporary_file_an_interrupted_save_left) {
    test::temp_folder dir;
    const std::string long_name(255, 'p');
    for (const std::string& name : {"products.dat"s, long_name}) {
        // The temporary name depends on the target's name alone, so the test can plant a file
        // exactly where the next save will write. The 255-byte name covers the cut form too.
        test::write_bytes(dir.file(temp_file_name(name)), "half a save");
        save_file(dir.file(name), "saved");
    }
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{long_name, "products.dat"}));

#ifndef _WIN32
    test::write_bytes(dir.file("elsewhere.dat"), "untouched");
    // Opening the temporary name through this link would write into elsewhere.dat, so the save has
    // to remove the link itself first.
    fs::create_symlink(native_path(dir.file("elsewhere.dat")),
                       native_path(dir.file(temp_file_name("products.dat"))));
    save_file(dir.file("products.dat"), "saved again");
    EXPECT_EQ(test::read_bytes(dir.file("products.dat")), "saved again");
    EXPECT_EQ(test::read_bytes(dir.file("elsewhere.dat")), "untouched");
    EXPECT_EQ(names_in(dir.path()),
              (std::vector<std::string>{"elsewhere.dat", long_name, "products.dat"}));
#endif
}

TEST(files, stale_temporary_files_are_removed_by_their_exact_form_only) {
    test::temp_folder dir;
    const std::vector<std::string> ours = {temp_file_name("products.dat"),
                                           temp_file_name(std::string(250, 'x')),
                                           ".welcome.js.korvana-tmp"};
    // Each name misses at least one part of the form: the leading dot, the suffix at the very end,
    // or a name between the two, as in ..korvana-tmp, where it is empty.
    const std::vector<std::string> others = {"products.dat",
                                             "products.dat.korvana-tmp",
                                             ".products.dat.korvana-tmp.bak",
                                             ".products.dat.Ab12Cd",
                                             "..korvana-tmp",
                                             ".korvana-tmp",
                                             "korvana-tmp"};
    for (const std::string& name : ours)
        test::write_bytes(dir.file(name), "stale");
    for (const std::string& name : others)
        test::write_bytes(dir.file(name), "kept");
    // A folder stays even when its name matches, and its content is left alone: the clean-up takes
    // files of one level.
    fs::create_directory(native_path(dir.file(".folder.korvana-tmp")));
    test::write_bytes(dir.file(".folder.korvana-tmp/.inner.korvana-tmp"), "not this folder's");

    remove_stale_temp_files(dir.path());
    std::vector<std::string> left = others;
    left.push_back(".folder.korvana-tmp");
    std::sort(left.begin(), left.end());
    EXPECT_EQ(names_in(dir.path()), left);
    EXPECT_EQ(names_in(dir.file(".folder.korvana-tmp")),
              std::vector<std::string>{".inner.korvana-tmp"});
    // A missing folder and an empty path have to pass quietly: an exception would fail the test.
    remove_stale_temp_files(dir.file("missing"));
    remove_stale_temp_files("");
}

#ifdef __linux__
// A child saves in a loop and is killed at a random moment, 200 times: the
// target is always one whole version, beside it at most our temporary file,
// which the next save removes.
TEST(files, save_killed_at_random_moments_leaves_a_whole_target) {
    test::temp_folder dir;
    const std::string path = dir.file("products.dat");
    // Letters and lengths both differ, so a truncated or mixed target equals neither version.
    const std::string first(300'000, 'a');
    const std::string second(200'000, 'b');
    const std::string temp = temp_file_name("products.dat");
    save_file(path, first);

    std::mt19937 random(20240517);
    std::uniform_int_distribution<int> delay_us(0, 4000);
    int left_behind = 0;
    for (int round = 0; round < 200; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child must not return into the test runner it was forked from. A failed save
            // ends it by _exit, which skips the exit handlers and buffers inherited from the
            // parent, and then shows up below as an exit instead of a signal.
            try {
                for (unsigned i = 0;; ++i)
                    save_file(path, i % 2 == 0 ? second : first);
            } catch (...) {
                ::_exit(1);
            }
        }
        ::usleep(static_cast<useconds_t>(delay_us(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        // Waiting for the child's end makes sure nothing is still writing when the folder is
        // inspected.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child ended on its own";

        const std::vector<std::string> names = names_in(dir.path());
        const std::string bytes = test::read_bytes(path);
        ASSERT_TRUE(bytes == first || bytes == second) << "round " << round << ": " << bytes.size();
        // One name means the kill fell where no temporary file existed; there is nothing to clean
        // up, and the target may hold either version.
        if (names.size() == 1) {
            ASSERT_EQ(names, std::vector<std::string>{"products.dat"}) << "round " << round;
            continue;
        }
        ASSERT_EQ(names, (std::vector<std::string>{temp, "products.dat"})) << "round " << round;
        ++left_behind;
        save_file(path, first);
        ASSERT_EQ(names_in(dir.path()), std::vector<std::string>{"products.dat"});
    }
    RecordProperty("temporary_files_left_by_kills", left_behind);
    // Without this the test could pass with the clean-up branch never entered.
    EXPECT_GT(left_behind, 0) << "no kill landed inside a save";
}
#endif

TEST(files, file_and_folder_tests) {
    test::temp_folder dir;
    test::write_bytes(dir.file("f"), "");
    fs::create_directory(native_path(dir.file("d")));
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
    // A final separator is not a level of its own, so /srv/shop/data with or without it gives
    // /srv/shop/. The root is its own parent, and a single name has an empty one.
    for (const auto& c : cases)
        EXPECT_EQ(parent_folder(c.folder), c.parent) << c.folder;
    EXPECT_EQ(folder_of("/srv/shop/data/welcome.js"), "/srv/shop/data/");
    EXPECT_EQ(folder_of("/srv/shop/data/"), "/srv/shop/data/");
    EXPECT_EQ(folder_of("welcome.js"), "");
}

// "/" separates everywhere, "\\" on Windows only; a final separator appended
// is the one the folder already uses.
TEST(files, one_separator_rule) {
    const struct {
        std::string folder, with_separator, parent;
    } cases[] = {
        {"/srv/shop/data", "/srv/shop/data/", "/srv/shop/"},
        {"shop", "shop" + std::string(1, native_separator), ""},
#ifdef _WIN32
        {"C:\\Shop\\data", "C:\\Shop\\data\\", "C:\\Shop\\"},
        {"C:/Shop/data", "C:/Shop/data/", "C:/Shop/"},
        {"C:\\Shop/data", "C:\\Shop/data/", "C:\\Shop/"},
        {"C:/Shop\\data\\", "C:/Shop\\data\\", "C:/Shop\\"},
        {"C:\\", "C:\\", "C:\\"},
        {"C:/", "C:/", "C:/"},
#else
        {"/srv/a\\b", "/srv/a\\b/", "/srv/"}, // a name character here
        {"a\\", "a\\/", ""},
#endif
    };
    for (const auto& c : cases) {
        // With mixed separators the last one decides: C:\Shop/data gets a slash. A name with none,
        // such as shop, gets the native one.
        EXPECT_EQ(with_final_separator(c.folder), c.with_separator) << c.folder;
        EXPECT_EQ(parent_folder(c.folder), c.parent) << c.folder;
        EXPECT_TRUE(ends_with_separator(c.with_separator)) << c.folder;
    }
    // An added separator would turn the empty path into the root.
    EXPECT_EQ(with_final_separator(""), "");
    EXPECT_EQ(with_native_separators("data/img/5.jpg"),
              "data" + std::string(1, native_separator) + "img" + native_separator + "5.jpg");
}

} // namespace
} // namespace korvana::test
