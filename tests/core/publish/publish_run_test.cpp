/*
 * Checks run_publish against a server kept in memory: the order of its steps, what it records, and
 * what holds when a step fails, the callback cancels or the server has lost files. The fixture
 * writes a small shop and a job of three uploads and one removal. run_publish reads the files,
 * drives memory_remote and calls back with its progress; the tests then compare the server's log
 * and files and the manifest read back from disk. Manifest and journal belong together: files done
 * are noted in the journal as the run goes, and reading folds both into one list.
 */
#include "file_helpers.h"
#include "publish/publish_run.h"
#include "store/error.h"
#include "store/files.h"
#include "store/sha256.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

namespace korvana::test {
namespace {

// A server in memory that logs each step and may fail one.
struct memory_remote : remote {
    std::map<std::string, std::string> files;
    std::vector<std::string> log;
    std::string fail_at; // "upload x", "replace x" or "remove x"

    // Called first in each method, so a failing step is in the log but has changed nothing. The
    // comparison is with the whole step: an upload must be named with its temporary path.
    void check(const std::string& step) {
        log.push_back(step);
        if (step == fail_at)
            throw error(error_kind::other, "Permission denied");
    }
    bool upload(const std::string& path, const upload_reader& read,
                const std::function<bool(std::uint64_t)>& sent) override {
        check("upload " + path);
        std::string bytes;
        // Three bytes a piece make the reader serve a file over many calls; a return of 0 ends it.
        char piece[3];
        while (const std::size_t n = read(piece, sizeof piece))
            bytes.append(piece, n);
        // Half the file is stored before the first report. A callback that says stop there leaves
        // a cut file under the temporary name, as a broken transfer would.
        files[path] = bytes.substr(0, bytes.size() / 2);
        if (!sent(bytes.size() / 2))
            return false;
        files[path] = bytes;
        // The whole file has arrived, so a stop asked for in this last report no longer counts
        // against the upload.
        return sent(bytes.size()) || true;
    }
    void replace(const std::string& from, const std::string& to) override {
        check("replace " + to);
        // at() throws if nothing lies under the temporary name, where [] would quietly make an
        // empty file.
        files[to] = files.at(from);
        files.erase(from);
    }
    void remove(const std::string& path) override {
        check("remove " + path);
        files.erase(path);
    }
    std::optional<std::vector<remote_file>> list(const std::string& folder) override {
        check("list " + folder);
        std::vector<remote_file> found;
        // Takes names directly in the folder: data/ finds data/products.js but not data/img/1.jpg,
        // which has a further slash. The root is the empty string, a prefix of each path.
        for (const auto& [path, bytes] : files)
            if (path.rfind(folder, 0) == 0 && path.find('/', folder.size()) == std::string::npos)
                found.push_back({path.substr(folder.size()), bytes.size()});
        // Folders exist here just as parts of paths, so an empty one cannot be told from a missing
        // one.
        if (found.empty())
            return std::nullopt;
        return found;
    }
};

class publish_run : public ::testing::Test {
protected:
    temp_folder folder;
    std::string shop = folder.path() + "shop/";
    std::string manifest_path = folder.file("veroeffentlicht.txt");
    memory_remote server;
    publish_manifest manifest{"t", {{"data/img/9.jpg", {1, std::string(64, '9')}}}};
    publish_job job;

    void SetUp() override {
        std::filesystem::create_directories(native_path(shop + "data/img"));
        job = {shop, manifest_path, {}, {}, {"data/img/9.jpg"}};
        // Text and path give the sizes the tests count on: 4 + 14 = 18 bytes, 4 + 16 = 20 and 4 +
        // 10 = 14, together 52.
        for (const char* path : {"data/img/1.jpg", "data/products.js", "index.html"}) {
            write_bytes(shop + path, std::string("new ") + path);
            // The planned size of 0 is wrong for each file, so a right size in the manifest must
            // come from the bytes sent.
            job.uploads.push_back({path, 0, ""});
        }
        // Copied once the loop is done, so the shop's list has all three, also where a test
        // shortens the uploads.
        job.shop = job.uploads;
        server.files["data/img/9.jpg"] = "gone";
    }
    // Reads from disk, with a journal left by a stopped run folded in; the paths come sorted.
    std::vector<std::string> listed() const {
        std::vector<std::string> paths;
        for (const auto& entry : read_publish_manifest(manifest_path, "t").files)
            paths.push_back(entry.first);
        return paths;
    }
};

TEST_F(publish_run, uploads_under_the_temporary_name_then_replaces_then_removes) {
    std::vector<std::string> reports;
    const publish_outcome outcome =
        run_publish(server, job, manifest, [&](const publish_progress& p) {
            reports.push_back(std::to_string(p.file) + "/" + std::to_string(p.files) + " " +
                              p.path + " " + std::to_string(p.done) + "/" +
                              std::to_string(p.total));
            return true;
        });
    EXPECT_EQ(outcome.uploaded, 3u);
    EXPECT_EQ(outcome.removed, 1u);
    // The folders are listed first. Then each file is uploaded and put in place before the next
    // one starts, and the old picture goes when no new file is left to send.
    EXPECT_EQ(server.log,
              (std::vector<std::string>{
                  "list data/img/", "list data/", "list ", "upload data/img/.1.jpg.korvana-tmp",
                  "replace data/img/1.jpg", "upload data/.products.js.korvana-tmp",
                  "replace data/products.js", "upload .index.html.korvana-tmp",
                  "replace index.html", "remove data/img/9.jpg"}));
    EXPECT_EQ(server.files,
              (std::map<std::string, std::string>{{"data/img/1.jpg", "new data/img/1.jpg"},
                                                  {"data/products.js", "new data/products.js"},
                                                  {"index.html", "new index.html"}}));
    // Four steps: three uploads and a removal. The total follows the planned sizes, hence 0, while
    // done counts the bytes sent, 52 at the end.
    EXPECT_EQ(reports.front(), "1/4 data/img/1.jpg 0/0");
    EXPECT_EQ(reports.back(), "4/4 data/img/9.jpg 52/0");
    // The manifest records the bytes sent, whatever the plan said.
    EXPECT_EQ(read_publish_manifest(manifest_path, "t").files.at("index.html"),
              (published_file{14, sha256_hex("new index.html")}));
    EXPECT_EQ(listed(),
              (std::vector<std::string>{"data/img/1.jpg", "data/products.js", "index.html"}));
}

TEST_F(publish_run, a_failure_names_the_file_and_keeps_exactly_the_files_in_place) {
    // A file enters the manifest once it is replaced and leaves it once it is removed. So
    // data/img/9.jpg is still listed in all three cases, even where its own removal fails, and a
    // file whose upload or replacement failed is not.
    const struct {
        const char* fail_at;
        const char* message_start;
        std::vector<std::string> listed;
    } cases[] = {
        {"upload data/.products.js.korvana-tmp",
         "Die Datei data/products.js konnte nicht auf den Server übertragen werden.\r"
         "Meldung des Servers: Permission denied\r\r1 von 4 Dateien",
         {"data/img/1.jpg", "data/img/9.jpg"}},
        {"replace index.html",
         "Die Datei index.html konnte auf dem Server nicht ersetzt werden.\r"
         "Meldung des Servers: Permission denied\r\r2 von 4 Dateien",
         {"data/img/1.jpg", "data/img/9.jpg", "data/products.js"}},
        {"remove data/img/9.jpg",
         "Das Bild data/img/9.jpg konnte auf dem Server nicht gelöscht werden.\r"
         "Meldung des Servers: Permission denied\r\r3 von 4 Dateien",
         {"data/img/1.jpg", "data/img/9.jpg", "data/products.js", "index.html"}},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(native_path(manifest_path));
        memory_remote fresh;
        fresh.files["data/img/9.jpg"] = "gone";
        fresh.fail_at = c.fail_at;
        publish_manifest last{"t", {{"data/img/9.jpg", {1, std::string(64, '9')}}}};
        try {
            run_publish(fresh, job, last, [](const publish_progress&) { return true; });
            ADD_FAILURE() << c.fail_at;
        } catch (const error& e) {
            // rfind from position 0 tests for a prefix; the rest of the message is left open.
            EXPECT_EQ(std::string(e.what()).rfind(c.message_start, 0), 0u) << e.what();
        }
        EXPECT_EQ(listed(), c.listed) << c.fail_at;
    }
}

TEST_F(publish_run, a_cancel_between_files_or_within_an_upload_stops_with_the_files_in_place) {
    // done counts over the whole run. File 1 has 18 bytes, so 18 + 0 stops at the first report of
    // file 2, before its upload, and 18 + 10 stops at half of its 20 bytes.
    for (const std::uint64_t cancel_at : {0ull, 10ull}) {
        std::filesystem::remove(native_path(manifest_path));
        memory_remote fresh;
        publish_manifest last{"t", {}};
        const publish_outcome outcome =
            run_publish(fresh, job, last, [&](const publish_progress& p) {
                return !(p.file == 2 && p.done >= 18 + cancel_at);
            });
        EXPECT_TRUE(outcome.cancelled);
        EXPECT_EQ(outcome.uploaded, 1u);
        EXPECT_EQ(listed(), std::vector<std::string>{"data/img/1.jpg"});
        // A half file may lie under the temporary name; the real name must not appear.
        EXPECT_FALSE(fresh.files.count("data/products.js"));
    }
}

TEST_F(publish_run, sends_again_what_the_server_lost_and_clears_what_earlier_cuts_left) {
    job.uploads = {job.shop[0]}; // data/img/1.jpg changed; the others are in the manifest
    // Sizes and hashes are those of the shop's files, so by the manifest alone these two need no
    // sending; it is the server's listing that shows data/products.js with 9 bytes instead of 20.
    manifest.files["data/products.js"] = {20, sha256_hex("new data/products.js")};
    manifest.files["index.html"] = {14, sha256_hex("new index.html")};
    server.files["data/products.js"] = "cut short";       // another size
    server.files["data/img/.1.jpg.korvana-tmp"] = "half"; // its upload replaces it
    server.files["data/img/.3.jpg.korvana-tmp"] = "half"; // ours, from a cut
    server.files["data/.x.korvana-tmp.txt"] = "not ours"; // another form
    // Something must lie in the root, or list would give nullopt and not a listing that lacks
    // index.html.
    server.files[".htaccess"] = "the owner's";            // index.html is missing
    server.files.erase("data/img/9.jpg");                 // gone on its own
    server.files["data/img/2.jpg"] = "keeps the folder listed";
    const publish_outcome outcome =
        run_publish(server, job, manifest, [](const publish_progress&) { return true; });
    // Lost are data/products.js, of the wrong size, and index.html, not there at all; with the
    // changed picture that makes three uploads.
    EXPECT_EQ(outcome.lost, 2u);
    EXPECT_EQ(outcome.uploaded, 3u);
    EXPECT_EQ(outcome.removed, 0u); // 9.jpg was not there to remove
    // The changed picture goes before the listings are looked at; the lost
    // files follow in their groups' order.
    EXPECT_EQ(server.log,
              (std::vector<std::string>{
                  "list data/img/", "list data/", "list ", "upload data/img/.1.jpg.korvana-tmp",
                  "replace data/img/1.jpg", "remove data/img/.3.jpg.korvana-tmp",
                  "upload data/.products.js.korvana-tmp", "replace data/products.js",
                  "upload .index.html.korvana-tmp", "replace index.html"}));
    EXPECT_EQ(server.files,
              (std::map<std::string, std::string>{{".htaccess", "the owner's"},
                                                  {"data/.x.korvana-tmp.txt", "not ours"},
                                                  {"data/img/1.jpg", "new data/img/1.jpg"},
                                                  {"data/img/2.jpg", "keeps the folder listed"},
                                                  {"data/products.js", "new data/products.js"},
                                                  {"index.html", "new index.html"}}));
    EXPECT_EQ(listed(),
              (std::vector<std::string>{"data/img/1.jpg", "data/products.js", "index.html"}));
}

// The manifest is written at the end only (at the start too where a journal
// was left); between, each file is a line of the journal, which a stopped
// run leaves to be read.
TEST_F(publish_run, records_each_file_in_the_journal_and_writes_the_manifest_once) {
    const std::string journal = manifest_journal_path(manifest_path);
    std::vector<std::string> manifests;
    std::vector<std::size_t> journal_sizes;
    run_publish(server, job, manifest, [&](const publish_progress& p) {
        // Samples are taken at the start and at each report from file 2 on.
        if (p.done == 0 || p.file > 1) {
            manifests.push_back(read_bytes(manifest_path));
            journal_sizes.push_back(read_bytes(journal).size());
        }
        return true;
    });
    ASSERT_GE(manifests.size(), 3u);
    // One distinct text among all samples means the manifest was not rewritten between them, while
    // the journal grew.
    EXPECT_EQ(std::set<std::string>(manifests.begin(), manifests.end()).size(), 1u);
    EXPECT_LT(journal_sizes.front(), journal_sizes.back());
    EXPECT_FALSE(file_exists(journal));
    EXPECT_EQ(listed(),
              (std::vector<std::string>{"data/img/1.jpg", "data/products.js", "index.html"}));
}

TEST(publish_journal, a_journal_left_behind_is_read_with_its_manifest) {
    temp_folder folder;
    const std::string path = folder.file("veroeffentlicht.txt");
    const std::string a(64, 'a'), b(64, 'b');
    save_file(path, "Ziel: t\r\nx.js\t1\t" + a + "\r\ny.jpg\t2\t" + a + "\r\n");
    // In the first case y.jpg goes by its "-", z.html is added, and x.js keeps size 1: its last
    // line has all its fields, and the missing line end alone shows that it was cut.
    const struct {
        const char* journal;
        std::map<std::string, published_file> files;
    } cases[] = {
        // A new file, a removed one, and a last line cut short by a crash.
        {"Ziel: t\r\nz.html\t3\t{b}\r\ny.jpg\t-\r\nx.js\t9\t{b}",
         {{"x.js", {1, a}}, {"z.html", {3, b}}}},
        // Of another target: not this manifest's.
        {"Ziel: u\r\nz.html\t3\t{b}\r\n", {{"x.js", {1, a}}, {"y.jpg", {2, a}}}},
        {"", {{"x.js", {1, a}}, {"y.jpg", {2, a}}}},
    };
    for (const auto& c : cases) {
        std::string text = c.journal;
        // {b} holds the place of the 64-character hash. The text put in has no {b} itself, so the
        // loop ends.
        for (std::size_t at; (at = text.find("{b}")) != std::string::npos;)
            text.replace(at, 3, b);
        write_bytes(manifest_journal_path(path), text);
        EXPECT_EQ(read_publish_manifest(path, "t").files, c.files) << c.journal;
    }
    // A run for a new target leaves the old target's manifest until its end:
    // what it sent is its journal.
    write_bytes(manifest_journal_path(path), "Ziel: u\r\nz.html\t3\t" + b + "\r\n");
    // Read for u, the manifest of t counts for nothing, so x.js and y.jpg do not appear.
    EXPECT_EQ(read_publish_manifest(path, "u").files,
              (std::map<std::string, published_file>{{"z.html", {3, b}}}));
    // Saving folds it in: the journal goes.
    save_publish_manifest(path, read_publish_manifest(path, "t"));
    // The journal was u's while the manifest saved is t's; it goes all the same.
    EXPECT_FALSE(file_exists(manifest_journal_path(path)));
}

} // namespace
} // namespace korvana::test
