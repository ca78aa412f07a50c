#include "file_helpers.h"
#include "publish/publish_run.h"
#include "store/error.h"
#include "store/sha256.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace korvana::test {
namespace {

// A server in memory that logs each step and may fail one.
struct memory_remote : remote {
    std::map<std::string, std::string> files;
    std::vector<std::string> log;
    std::string fail_at; // "upload x", "replace x" or "remove x"

    void check(const std::string& step) {
        log.push_back(step);
        if (step == fail_at)
            throw error(error_kind::other, "Permission denied");
    }
    bool upload(const std::string& path, const upload_reader& read,
                const std::function<bool(std::uint64_t)>& sent) override {
        check("upload " + path);
        std::string bytes;
        char piece[3];
        while (const std::size_t n = read(piece, sizeof piece))
            bytes.append(piece, n);
        files[path] = bytes.substr(0, bytes.size() / 2);
        if (!sent(bytes.size() / 2))
            return false;
        files[path] = bytes;
        return sent(bytes.size()) || true;
    }
    void replace(const std::string& from, const std::string& to) override {
        check("replace " + to);
        files[to] = files.at(from);
        files.erase(from);
    }
    void remove(const std::string& path) override {
        check("remove " + path);
        files.erase(path);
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
        job = {shop, manifest_path, {}, {"data/img/9.jpg"}};
        for (const char* path : {"data/img/1.jpg", "data/products.js", "index.html"}) {
            write_bytes(shop + path, std::string("new ") + path);
            job.uploads.push_back({path, 0, ""});
        }
        server.files["data/img/9.jpg"] = "gone";
    }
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
    EXPECT_EQ(server.log, (std::vector<std::string>{
                              "upload data/img/.1.jpg.korvana-tmp", "replace data/img/1.jpg",
                              "upload data/.products.js.korvana-tmp", "replace data/products.js",
                              "upload .index.html.korvana-tmp", "replace index.html",
                              "remove data/img/9.jpg"}));
    EXPECT_EQ(server.files,
              (std::map<std::string, std::string>{{"data/img/1.jpg", "new data/img/1.jpg"},
                                                  {"data/products.js", "new data/products.js"},
                                                  {"index.html", "new index.html"}}));
    EXPECT_EQ(reports.front(), "1/4 data/img/1.jpg 0/0");
    EXPECT_EQ(reports.back(), "4/4 data/img/9.jpg 52/0");
    // The manifest records the bytes sent, whatever the plan said.
    EXPECT_EQ(read_publish_manifest(manifest_path, "t").files.at("index.html"),
              (published_file{14, sha256_hex("new index.html")}));
    EXPECT_EQ(listed(),
              (std::vector<std::string>{"data/img/1.jpg", "data/products.js", "index.html"}));
}

TEST_F(publish_run, a_failure_names_the_file_and_keeps_exactly_the_files_in_place) {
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
        fresh.fail_at = c.fail_at;
        publish_manifest last{"t", {{"data/img/9.jpg", {1, std::string(64, '9')}}}};
        try {
            run_publish(fresh, job, last, [](const publish_progress&) { return true; });
            ADD_FAILURE() << c.fail_at;
        } catch (const error& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.message_start, 0), 0u) << e.what();
        }
        EXPECT_EQ(listed(), c.listed) << c.fail_at;
    }
}

TEST_F(publish_run, a_cancel_between_files_or_within_an_upload_stops_with_the_files_in_place) {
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
        EXPECT_FALSE(fresh.files.count("data/products.js"));
    }
}

} // namespace
} // namespace korvana::test
