/*
 * Tests a listing of shop files that takes a file's hash from a saved text while its size and time
 * of change are the same, and the cases where it must read the file after all. The usual path is a
 * first hash_of_js call that fills the cache, a change to the script or to the cache, and a second
 * call whose hash tells which of the two was used. change_unseen makes this visible: it swaps the
 * bytes but keeps size and time, so the old hash can come only from the cache.
 */
#include "file_helpers.h"
#include "publish/hash_cache.h"
#include "store/files.h"
#include "store/native_path.h"
#include "store/sha256.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>

namespace korvana::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class hash_cache : public ::testing::Test {
protected:
    temp_folder folder;
    std::string shop = folder.path() + "shop/";
    std::string program = folder.path() + "program/";
    std::string cache = program + "pruefsummen.txt";
    std::string js = shop + "data/products.js";

    void SetUp() override {
        fs::create_directories(native_path(shop + "data"));
        fs::create_directories(native_path(program));
        write_bytes(js, "var products=[1];");
        write_bytes(shop + "index.html", "<html></html>");
        // Files of an earlier day, as most of a shop's are.
        for (const std::string& path : {js, shop + "index.html"})
            fs::last_write_time(native_path(path), fs::file_time_type::clock::now() - 1h);
    }
    // Lists the whole shop and picks out the script's hash; an empty result means the script was
    // not listed. The listing also brings the cache up to date, so some tests call this and drop
    // the result.
    std::string hash_of_js(bool read_all = false) {
        for (const shop_file& file : read_shop_files_cached(shop, program, cache, read_all).files)
            if (file.path == "data/products.js")
                return file.sha256;
        return {};
    }
    // Changes the script's bytes and keeps its size and time of change.
    void change_unseen() {
        // Taken before the write, which stamps the file anew. The new text has 17 bytes as the old
        // one had, so the size stays too.
        const fs::file_time_type time = fs::last_write_time(native_path(js));
        write_bytes(js, "var products=[2];");
        fs::last_write_time(native_path(js), time);
    }
};

TEST_F(hash_cache, a_file_of_the_same_size_and_time_is_not_read_again) {
    EXPECT_EQ(hash_of_js(), sha256_hex("var products=[1];"));
    change_unseen();
    EXPECT_EQ(hash_of_js(), sha256_hex("var products=[1];"));
    // "Everything anew" reads every file, and the cache learns it.
    EXPECT_EQ(hash_of_js(true), sha256_hex("var products=[2];"));
    // The same size again, but 30 minutes back is not the hour-old time the cache holds, so the
    // script is read without read_all.
    write_bytes(js, "var products=[3];");
    fs::last_write_time(native_path(js), fs::file_time_type::clock::now() - 30min);
    EXPECT_EQ(hash_of_js(), sha256_hex("var products=[3];"));
}

// The cache as saved, as a case wants it.
enum class damage { none, missing, other_folder, cut_short, bad_size, out_of_order, garbage };
// Takes a healthy cache text: a line naming the shop folder, then a line for each file by path,
// the script's before the page's. The file on disk is left alone; the test writes the result.
std::string damaged(const std::string& kept, damage how, const std::string& shop) {
    const std::size_t second_line = kept.find('\n') + 1;
    switch (how) {
    case damage::none:
        return kept;
    case damage::missing:
        return {};
    case damage::other_folder:
        return "Ordner: /elsewhere/\r\n" + kept.substr(second_line);
    case damage::cut_short:
        return kept.substr(0, second_line + 90);
    case damage::bad_size:
        return kept.substr(0, second_line) + "x" + kept.substr(second_line);
    case damage::out_of_order: {
        // The script's line after the page's.
        const std::size_t third_line = kept.find('\n', second_line) + 1;
        return kept.substr(0, second_line) + kept.substr(third_line) +
               kept.substr(second_line, third_line - second_line);
    }
    case damage::garbage:
        // The folder line is right here, so the lines below it must be refused on their own: empty
        // fields, too few fields, bytes that are no UTF-8.
        return "Ordner: " + shop + "\r\n\t\t\r\n12\tab\r\n\xff\xfe";
    }
    return kept;
}

// The fake hash tells the outcomes apart. It replaces the script's real hash in the cache while
// the script changes unseen, so a trusted cache yields 64 times f, a file read yields the hash of
// [2], and the hash of [1] would fit neither.
TEST_F(hash_cache, a_cache_not_to_be_trusted_has_every_file_read) {
    const std::string fake_sha(64, 'f');
    const struct {
        const char* what;
        damage how;
        bool trusted;
    } cases[] = {
        {"kept", damage::none, true},
        {"missing", damage::missing, false},
        {"of another shop folder", damage::other_folder, false},
        {"cut short", damage::cut_short, false},
        {"a damaged size", damage::bad_size, false},
        {"out of order", damage::out_of_order, false},
        {"damaged", damage::garbage, false},
    };
    for (const auto& c : cases) {
        // The round before left [2] in the script.
        write_bytes(js, "var products=[1];");
        fs::last_write_time(native_path(js), fs::file_time_type::clock::now() - 1h);
        hash_of_js();
        std::string text = damaged(read_bytes(cache), c.how, shop);
        change_unseen();
        // Where the cache is trusted, the script's hash is the one it holds.
        for (std::size_t at;
             (at = text.find(sha256_hex("var products=[1];"))) != std::string::npos;)
            text.replace(at, 64, fake_sha);
        if (text.empty())
            remove_file(cache);
        else
            write_bytes(cache, text);
        EXPECT_EQ(hash_of_js(), c.trusted ? fake_sha : sha256_hex("var products=[2];")) << c.what;
    }
}

// The file's time of change set back, as the file system keeps it.
fs::file_time_type dated_back(const std::string& path) {
    fs::last_write_time(native_path(path), fs::file_time_type::clock::now() - 10min);
    // Read back, since a file system may round the time it is given; compared with the unrounded
    // value, an untouched cache would look saved.
    return fs::last_write_time(native_path(path));
}

TEST_F(hash_cache, is_saved_again_only_when_it_changed) {
    const struct {
        const char* what;
        std::function<void(const std::string& shop)> change;
        bool saved;
    } cases[] = {
        {"nothing changed", [](const std::string&) {}, false},
        {"a file changed", [](const std::string& shop) { write_bytes(shop + "index.html", "<p>"); },
         true},
        {"a file added", [](const std::string& shop) { write_bytes(shop + "agb.html", "<p>"); },
         true},
        {"a file removed", [](const std::string& shop) { remove_file(shop + "index.html"); }, true},
    };
    for (const auto& c : cases) {
        write_bytes(shop + "index.html", "<html></html>");
        fs::last_write_time(native_path(shop + "index.html"),
                            fs::file_time_type::clock::now() - 1h);
        if (file_exists(shop + "agb.html"))
            remove_file(shop + "agb.html");
        // Brings the cache in line with the reset files first, so that a later save is due to the
        // change alone. Ten minutes back still lies after the files' hour-old times.
        hash_of_js();
        const fs::file_time_type saved = dated_back(cache);
        c.change(shop);
        hash_of_js();
        EXPECT_EQ(fs::last_write_time(native_path(cache)) != saved, c.saved) << c.what;
    }
    // A line left out (here: not trusted) is written anew.
    write_bytes(cache, read_bytes(cache) + "1\t2\t3\tdata/gone.js\r\n");
    const fs::file_time_type saved = dated_back(cache);
    hash_of_js();
    EXPECT_NE(fs::last_write_time(native_path(cache)), saved);
}

// The clock of the file system is coarse: a change just before the list was
// saved may have left the time as it was.
TEST_F(hash_cache, a_file_changed_just_before_the_save_is_read_again) {
    const fs::file_time_type time = fs::file_time_type::clock::now();
    fs::last_write_time(native_path(js), time);
    hash_of_js();
    // Set after the listing, which may itself save the cache. Size and time still match, but one
    // second between change and save is too little to rely on them.
    fs::last_write_time(native_path(cache), time + 1s);
    change_unseen();
    EXPECT_EQ(hash_of_js(), sha256_hex("var products=[2];"));
}

} // namespace
} // namespace korvana::test
