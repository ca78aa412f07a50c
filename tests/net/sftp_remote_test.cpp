// Publishing against a real sshd on 127.0.0.1: the whole run over SFTP.
#include "sftp_remote.h"

#include "file_helpers.h"
#include "publish/known_hosts.h"
#include "publish/publish_plan.h"
#include "publish/publish_run.h"
#include "sshd_server.h"
#include "store/error.h"
#include "store/files.h"
#include "store/native_path.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace korvana::test {
namespace {

// The live shop and the program folder beside it.
class sftp_publish : public ::testing::Test {
protected:
    sshd_server server;
    // Has to stand before shop and program: both are built from local.path() when the fixture is
    // constructed, and members are initialised in the order of their declaration.
    temp_folder local;
    std::string shop = local.path() + "shop/";
    std::string program = local.path() + "program/";

    void SetUp() override {
        // Skipping here in SetUp also skips the test body, so a machine that cannot run the server
        // reports the reason instead of failures.
        if (const auto why = sshd_server::unavailable())
            GTEST_SKIP() << *why;
        for (const char* folder : {"data/img", "engine/css"})
            std::filesystem::create_directories(native_path(shop + folder));
        std::filesystem::create_directories(native_path(program));
        // Seven files to publish and one hidden file. The tests count on this set: 7 uploads at
        // the first publish, and "0 von 7 Dateien" when the server refuses them.
        write_bytes(shop + "index.html", "<html>start</html>");
        write_bytes(shop + "agb.html", "<html>agb</html>");
        write_bytes(shop + "engine/css/tellar.css", "body{}");
        write_bytes(shop + "data/welcome.js", "var welcome='Hallo';");
        write_bytes(shop + "data/products.js", "var products=['101|Tisch|12,00'];");
        write_bytes(shop + "data/img/101.jpg", std::string(3000, '\x11'));
        write_bytes(shop + "data/img/102.jpg", std::string(3000, '\x22'));
        write_bytes(shop + ".htaccess", "hidden");
    }

    // SetUp does not write this file, so the first connect of a test meets an unknown host key
    // unless the test has stored one.
    std::string known_hosts() const { return program + "known_hosts"; }
    std::string manifest_path() const { return program + "veroeffentlicht.txt"; }

    // Logs in by key file. The struct is returned by value, so a test can change its copy (folder,
    // key, password) without touching what manifest() uses.
    sftp_login login() const {
        sftp_login l;
        l.host = "127.0.0.1";
        l.port = server.port();
        l.user = server.user();
        l.folder = server.remote_folder();
        l.key_file = server.user_key();
        return l;
    }

    // Connected, with the host key accepted as the user would on first sight.
    std::unique_ptr<sftp_remote> trusted(const sftp_login& with) {
        // Errors from connect() pass through to the caller. Tests rely on that when they wrap
        // trusted() in error_of() to see whether a login worked.
        auto remote = std::make_unique<sftp_remote>(with, known_hosts());
        if (remote->connect() == connect_result::connected)
            return remote;
        // The file does not exist before the first key is accepted. Text already in it is handed
        // to with_host_key together with the new key.
        const std::string text = file_exists(known_hosts()) ? read_bytes(known_hosts()) : "";
        save_file(known_hosts(), with_host_key(text, with.host, with.port, remote->unknown_key()));
        // A second remote makes the connection, and it has to find the key in the file just saved.
        // The check below is an EXPECT because an ASSERT cannot be used in a function that returns
        // a value.
        remote = std::make_unique<sftp_remote>(with, known_hosts());
        EXPECT_EQ(remote->connect(), connect_result::connected);
        return remote;
    }

    // Reads the shop folder and the manifest from disk on each call, so it shows what would happen
    // after the latest change or publish.
    publish_plan plan() const {
        return make_publish_plan(read_shop_files(shop, program), manifest(), "data/img/");
    }
    // The manifest is read for one target, put together from user, host, port and folder of the
    // plain login(), even when a test publishes through a remote with another folder.
    publish_manifest manifest() const {
        const sftp_login l = login();
        return read_publish_manifest(manifest_path(),
                                     publish_target(l.user, l.host, l.port, l.folder));
    }

    // One whole run as the program would do it: read the manifest, plan, then send. Pictures
    // deleted locally are handed over for removal only with remove_pictures; otherwise the list is
    // empty.
    publish_outcome publish(remote& to, bool remove_pictures = false) {
        publish_manifest last = manifest();
        const std::vector<shop_file> files = read_shop_files(shop, program);
        const publish_plan p = make_publish_plan(files, last, "data/img/");
        const publish_job job{shop, manifest_path(), files, p.uploads,
                              remove_pictures ? p.removable_pictures : std::vector<std::string>{}};
        return run_publish(to, job, last, [](const publish_progress&) { return true; });
    }

    // Looks at the server's folder directly through the file system, not over SFTP. It therefore
    // works after a cut session and also shows hidden and temporary files.
    std::map<std::string, std::string> on_server() const {
        return files_below(server.remote_folder_here());
    }
    // What the server should hold after a complete publish. Leaving out .htaccess means that
    // comparing this map with on_server() also proves the hidden file was not sent.
    std::map<std::string, std::string> published_locally() const {
        std::map<std::string, std::string> files = files_below(shop);
        files.erase(".htaccess");
        return files;
    }
};

// Passes everything on and records what was uploaded; `on_sent` runs at
// each progress report of an upload.
struct recording_remote : remote {
    explicit recording_remote(remote& inner) : inner(inner) {}
    bool upload(const std::string& path, const upload_reader& read,
                const std::function<bool(std::uint64_t)>& sent) override {
        // Recorded before the transfer begins, so an upload that fails is in the list too. In
        // replace() the name is added after the call, so a replacement that throws is missing from
        // it.
        uploaded.push_back(path);
        return inner.upload(path, read, [&](std::uint64_t n) {
            // Runs before the report is passed on, so a test can disturb the connection while the
            // transfer is still under way.
            if (on_sent)
                on_sent(path, n);
            return sent(n);
        });
    }
    void replace(const std::string& from, const std::string& to) override {
        inner.replace(from, to);
        replaced.push_back(to);
    }
    void remove(const std::string& path) override { inner.remove(path); }
    std::optional<std::vector<remote_file>> list(const std::string& folder) override {
        return inner.list(folder);
    }
    // The server's own way, several at once, seen file by file.
    bool send_files(const std::vector<outgoing_file>& files,
                    const std::function<bool(std::size_t, std::uint64_t)>& sent,
                    const std::function<void(std::size_t)>& placed) override {
        return inner.send_files(
            files,
            [&](std::size_t i, std::uint64_t n) {
                // A report of 0 bytes is taken as the start of a file, and its temporary name is
                // recorded then. Reports of 0, 1000 and 3000 bytes for one file give one entry in
                // uploaded and two calls of on_sent.
                if (n == 0)
                    uploaded.push_back(files[i].temp);
                else if (on_sent)
                    on_sent(files[i].temp, n);
                return sent(i, n);
            },
            [&](std::size_t i) {
                // Holds the final names in the order in which the files are reported as placed,
                // while uploaded holds the temporary names.
                replaced.push_back(files[i].target);
                placed(i);
            });
    }

    // A reference, not a copy: the wrapped remote has to outlive the recorder.
    remote& inner;
    std::vector<std::string> uploaded;
    std::vector<std::string> replaced;
    std::function<void(const std::string&, std::uint64_t)> on_sent;
};

// Returns the message of a thrown error, or an empty string if the action went through. Exceptions
// that are not an error pass on and fail the test.
std::string error_of(const std::function<void()>& action) {
    try {
        action();
    } catch (const error& e) {
        return e.what();
    }
    return {};
}

TEST_F(sftp_publish, the_first_publish_uploads_every_file_byte_for_byte_in_order) {
    auto remote = trusted(login());
    recording_remote recorder(*remote);
    EXPECT_EQ(publish(recorder).uploaded, 7u);
    EXPECT_EQ(on_server(), published_locally());
    // The order is part of the check: pictures, then the style sheet, the scripts and the pages,
    // alphabetical within each group.
    EXPECT_EQ(recorder.replaced,
              (std::vector<std::string>{"data/img/101.jpg", "data/img/102.jpg",
                                        "engine/css/tellar.css", "data/products.js",
                                        "data/welcome.js", "agb.html", "index.html"}));
    EXPECT_EQ(manifest().files.size(), 7u);
}

TEST_F(sftp_publish, a_folder_not_yet_on_the_server_is_made_by_the_first_upload) {
    sftp_login into_new = login();
    // Two missing levels, one with a space in its name. Connecting has to succeed although the
    // folder does not exist yet.
    into_new.folder += "/neu/mein shop";
    auto remote = trusted(into_new);
    publish(*remote);
    EXPECT_EQ(files_below(server.remote_folder_here() + "/neu/mein shop"), published_locally());
}

TEST_F(sftp_publish, after_a_price_change_only_the_products_script_travels) {
    auto remote = trusted(login());
    publish(*remote);
    // The new text has as many bytes as the old one (12,00 becomes 14,90), so the size alone would
    // not give the change away.
    write_bytes(shop + "data/products.js", "var products=['101|Tisch|14,90'];");
    recording_remote recorder(*remote);
    publish(recorder);
    // Uploads go to a hidden temporary name beside the target, which then takes the target's
    // place.
    EXPECT_EQ(recorder.uploaded, std::vector<std::string>{"data/.products.js.korvana-tmp"});
    EXPECT_EQ(on_server(), published_locally());

    // Nothing has changed since the last run, so this one must find nothing to send.
    recording_remote again(*remote);
    EXPECT_EQ(publish(again).uploaded, 0u);
    EXPECT_TRUE(again.uploaded.empty());
}

// Deleted or cut short on the server behind the program's back: sent again;
// temporary files of earlier cuts go, the owner's own hidden files stay.
TEST_F(sftp_publish, files_lost_on_the_server_are_sent_again_and_leftovers_removed) {
    auto remote = trusted(login());
    publish(*remote);
    const std::string there = server.remote_folder_here() + "/";
    // The manifest still lists both files as published and the local copies are unchanged, so only
    // a look at the server can show the loss: one file is gone, the other is cut from 18 bytes to
    // 6.
    std::filesystem::remove(native_path(there + "data/img/101.jpg"));
    write_bytes(there + "index.html", "<html>");
    write_bytes(there + "data/.welcome.js.korvana-tmp", "half");
    write_bytes(there + ".htaccess", "the owner's");
    recording_remote recorder(*remote);
    EXPECT_EQ(publish(recorder).lost, 2u);
    EXPECT_EQ(recorder.replaced, (std::vector<std::string>{"data/img/101.jpg", "index.html"}));
    // The expected map has no entry for the leftover of welcome.js, so the comparison fails if it
    // is still there.
    std::map<std::string, std::string> expected = published_locally();
    expected[".htaccess"] = "the owner's";
    EXPECT_EQ(on_server(), expected);
}

TEST_F(sftp_publish, a_deleted_picture_goes_on_the_server_only_when_confirmed) {
    auto remote = trusted(login());
    publish(*remote);
    std::filesystem::remove(native_path(shop + "data/img/102.jpg"));
    // The style sheet is deleted as well to show that the plan offers only files below data/img/
    // for removal.
    std::filesystem::remove(native_path(shop + "engine/css/tellar.css"));
    EXPECT_EQ(plan().removable_pictures, std::vector<std::string>{"data/img/102.jpg"});

    publish(*remote, false);
    EXPECT_TRUE(on_server().count("data/img/102.jpg"));
    // The count of 1 also shows that the publish without confirmation before it did not forget the
    // picture: it was still up for removal.
    EXPECT_EQ(publish(*remote, true).removed, 1u);
    EXPECT_FALSE(on_server().count("data/img/102.jpg"));
    // Nothing else is ever removed.
    EXPECT_TRUE(on_server().count("engine/css/tellar.css"));
    EXPECT_TRUE(plan().removable_pictures.empty());
}

TEST_F(sftp_publish, a_wrong_password_or_key_is_refused) {
    // Stores the host key first. Without it connect() would return unknown_host_key before any
    // login, and no refusal would be thrown.
    trusted(login());
    sftp_login wrong_password = login();
    // The key file is cleared so that the right key cannot log in where the wrong password should
    // be tried.
    wrong_password.key_file.clear();
    wrong_password.password = "falsch";
    sftp_login wrong_key = login();
    wrong_key.key_file = server.stranger_key();
    for (const sftp_login& wrong : {wrong_password, wrong_key}) {
        sftp_remote remote(wrong, known_hosts());
        const std::string message = error_of([&] { remote.connect(); });
        EXPECT_NE(message.find("Die Anmeldung als " + server.user() + " am Server 127.0.0.1:" +
                               std::to_string(server.port()) + " wurde abgelehnt."),
                  std::string::npos)
            << message;
    }
    EXPECT_TRUE(on_server().empty());
}

TEST_F(sftp_publish,
       an_unknown_host_key_is_reported_with_its_fingerprint_and_a_changed_one_refused) {
    {
        // Connects without trusted(), which would accept the key at once. The block ends this
        // remote before the next one connects.
        sftp_remote first(login(), known_hosts());
        EXPECT_EQ(first.connect(), connect_result::unknown_host_key);
        EXPECT_EQ(key_fingerprint(first.unknown_key()), server.host_key_fingerprint());
    }
    auto remote = trusted(login());
    publish(*remote);
    // Leaves a change waiting, so that the refused run below would have something to send.
    write_bytes(shop + "data/products.js", "var products=[];");

    server.restart_with_new_host_key();
    sftp_remote changed(login(), known_hosts());
    const std::string message = error_of([&] { changed.connect(); });
    // Searching backwards from position 0 can match only at the start, so a result of 0 means that
    // the message begins with this text.
    EXPECT_EQ(message.rfind("WARNUNG: Der Server 127.0.0.1:" + std::to_string(server.port()) +
                                " weist sich mit einem anderen Schlüssel aus",
                            0),
              0u)
        << message;
    EXPECT_NE(message.find(server.host_key_fingerprint()), std::string::npos);
    EXPECT_NE(message.find("Es wurde nichts veröffentlicht."), std::string::npos);
    // Also a run that skipped the check sends nothing.
    EXPECT_THROW(publish(changed), error);
    EXPECT_EQ(on_server().at("data/products.js"), "var products=['101|Tisch|12,00'];");
}

TEST_F(sftp_publish, a_cut_connection_leaves_each_file_old_or_new_and_the_next_publish_completes) {
    auto remote = trusted(login());
    publish(*remote);
    const auto old_files = on_server();
    // New pictures (sent at once), and new versions of a script and a page; the
    // cut comes while the script is under way, the pictures in place.
    write_bytes(shop + "data/img/101.jpg", std::string(4 << 20, '\x33'));
    // Of the shop's eight files four now have to travel: the two pictures of 4 MiB each, the
    // products script and agb.html.
    write_bytes(shop + "data/img/103.jpg", std::string(4 << 20, '\x44'));
    write_bytes(shop + "data/products.js", "var products=['101|Tisch|14,90'];");
    write_bytes(shop + "agb.html", "<html>neue agb</html>");
    const auto new_files = published_locally();

    recording_remote recorder(*remote);
    bool cut = false;
    recorder.on_sent = [&](const std::string& path, std::uint64_t sent) {
        // Waits until bytes of the script have been reported, so the cut falls in mid-file. The
        // flag keeps later reports from cutting again.
        if (path == "data/.products.js.korvana-tmp" && sent > 0 && !cut) {
            cut = true;
            server.cut_sessions();
        }
    };
    const std::string message = error_of([&] { publish(recorder); });
    // Without this check a run that was never interrupted would give misleading failures further
    // down.
    ASSERT_TRUE(cut);
    EXPECT_EQ(message.rfind("Die Datei data/products.js konnte nicht auf den Server übertragen "
                            "werden.",
                            0),
              0u)
        << message;
    // The two are the pictures; the script was under way and the page had not been placed.
    EXPECT_NE(message.find("2 von 4 Dateien sind vollständig auf dem Server"), std::string::npos);
    EXPECT_NE(message.find("Die Verbindung zum Server wurde unterbrochen. Die Dateien auf dem "
                           "Server sind vollständig, alt oder neu; veröffentlichen Sie erneut."),
              std::string::npos)
        << message;

    for (const auto& [path, bytes] : on_server()) {
        if (path.find(".korvana-tmp") != std::string::npos)
            continue; // the temporary file of the upload that was cut
        // The count() calls guard at(), which throws for a missing name: 103.jpg, for example, is
        // not among the old files. A mixture of old and new bytes matches neither version.
        const bool is_old = old_files.count(path) && old_files.at(path) == bytes;
        const bool is_new = new_files.count(path) && new_files.at(path) == bytes;
        EXPECT_TRUE(is_old || is_new) << path;
    }
    EXPECT_EQ(on_server().at("data/img/103.jpg"), new_files.at("data/img/103.jpg"));
    EXPECT_EQ(on_server().at("data/products.js"), old_files.at("data/products.js"));

    // The next publish, on a connection of its own.
    auto again = trusted(login());
    recording_remote next(*again);
    // Only the script and agb.html are left. The two pictures placed before the cut are not sent
    // again, although that run ended in an error.
    EXPECT_EQ(publish(next).uploaded, 2u);
    // The cut upload's temporary file was written over by the next one.
    EXPECT_EQ(on_server(), new_files);
}

TEST_F(sftp_publish, a_read_only_folder_gives_the_error_naming_the_file) {
    auto remote = trusted(login());
    server.restart_read_only();
    // A new connection, since the server was restarted. The first trusted() ran while the folder
    // could still be written.
    auto again = trusted(login());
    const std::string message = error_of([&] { publish(*again); });
    // The message names 101.jpg because it comes first in the upload order, so nothing is complete
    // and the manifest stays empty.
    EXPECT_EQ(message.rfind("Die Datei data/img/101.jpg konnte nicht auf den Server übertragen "
                            "werden.\rMeldung des Servers: Zugriff verweigert",
                            0),
              0u)
        << message;
    EXPECT_NE(message.find("0 von 7 Dateien"), std::string::npos);
    EXPECT_TRUE(manifest().files.empty());
}

// Every key type and file format ssh-keygen writes, with and without a
// passphrase; the passphrase is asked for only where the file has one.
TEST_F(sftp_publish, logs_in_with_every_kind_of_user_key) {
    for (const user_key_kind& kind : user_key_kinds) {
        sftp_login with = login();
        with.key_file = server.user_key(kind.name);
        // Asked of the key file alone, before any connection is made.
        EXPECT_EQ(key_needs_passphrase(with.key_file), kind.passphrase) << kind.name;
        if (kind.passphrase)
            with.passphrase = test_passphrase;
        // The first kind stores the host key and the later ones find it there. An empty message
        // means that the login went through.
        const std::string message = error_of([&] { trusted(with); });
        EXPECT_EQ(message, "") << kind.name;
    }
    sftp_login wrong = login();
    wrong.key_file = server.user_key("ed25519_passphrase");
    wrong.passphrase = "falsch";
    sftp_remote remote(wrong, known_hosts());
    EXPECT_EQ(error_of([&] { remote.connect(); }),
              "Die Passphrase für die Schlüsseldatei " + wrong.key_file + " ist falsch.");
    // The public half of the key pair is a readable file but not a private key, and the message
    // has to say so.
    sftp_login not_a_key = login();
    not_a_key.key_file = server.user_key() + ".pub";
    sftp_remote with_public(not_a_key, known_hosts());
    EXPECT_EQ(error_of([&] {
                  with_public.connect();
              }).rfind("Die Datei " + not_a_key.key_file + " ist kein privater Schlüssel", 0),
              0u);
}

#ifndef _WIN32
// With no key file, the keys of a running agent (libssh has none on Windows).
TEST_F(sftp_publish, logs_in_with_the_keys_of_a_running_agent) {
    const std::string socket = local.file("agent.sock");
    const std::string pid_file = local.file("agent.pid");
    // ssh-agent goes into the background and prints shell assignments. The sed script keeps the
    // number alone, so "SSH_AGENT_PID=4711; export SSH_AGENT_PID;" leaves 4711 in the file.
    ASSERT_EQ(
        std::system(("ssh-agent -a '" + socket +
                     "' | sed -n 's/^SSH_AGENT_PID=\\([0-9]*\\).*/\\1/p' > '" + pid_file + "'")
                        .c_str()),
        0);
    const std::string pid = read_bytes(pid_file);
    const char* before = std::getenv("SSH_AUTH_SOCK");
    // Copied because setenv may invalidate the pointer from getenv. The pointer is kept for its
    // null test, which tells an unset variable from an empty one.
    const std::string kept = before ? before : "";
    ::setenv("SSH_AUTH_SOCK", socket.c_str(), 1);
    // ssh-add finds the agent through SSH_AUTH_SOCK, so the variable has to be set before. The
    // result is checked after the cleanup, so a failure here does not leave the agent running.
    const int added =
        std::system(("ssh-add -q '" + server.user_key("ecdsa") + "' 2>/dev/null").c_str());
    sftp_login with = login();
    with.key_file.clear();
    with.agent = true;
    const std::string message = error_of([&] { trusted(with); });
    std::system(("kill " + pid).c_str());
    if (before)
        ::setenv("SSH_AUTH_SOCK", kept.c_str(), 1);
    else
        ::unsetenv("SSH_AUTH_SOCK");
    EXPECT_EQ(added, 0);
    EXPECT_EQ(message, "");
}
#endif

TEST_F(sftp_publish, logs_in_with_the_password) {
    if (server.password().empty())
        GTEST_SKIP() << "the test server gives a password only when run as root";
    sftp_login with = login();
    with.key_file.clear();
    with.password = server.password();
    auto remote = trusted(with);
    publish(*remote);
    EXPECT_EQ(on_server(), published_locally());
}

// A known_hosts file that lists the server by any one of its host key types
// (as an earlier client may have chosen it) is a known server.
TEST_F(sftp_publish, accepts_the_server_by_each_type_of_host_key) {
    for (const char* type : host_key_types) {
        // Overwrites the file in each pass, so it lists a single key type. The remote is used
        // directly because trusted() would accept an unknown key and hide a failure.
        write_bytes(known_hosts(), server.known_hosts_line(type));
        sftp_remote remote(login(), known_hosts());
        EXPECT_EQ(remote.connect(), connect_result::connected) << type;
    }
}

TEST_F(sftp_publish, a_folder_below_the_home_is_found_through_the_server) {
    // The first two spellings have to give the same root, without a final slash; "~" alone is the
    // home itself.
    for (const char* folder : {"htdocs", "~/htdocs/", "~"}) {
        sftp_login below = login();
        below.folder = folder;
        auto remote = trusted(below);
        EXPECT_EQ(remote->root(),
                  server.remote_folder() + (std::string(folder) == "~" ? "" : "/htdocs"))
            << folder;
    }
    sftp_login below = login();
    below.folder = "htdocs";
    auto remote = trusted(below);
    EXPECT_TRUE(remote->replaces_atomically());
    publish(*remote);
    EXPECT_EQ(files_below(server.remote_folder_here() + "/htdocs"), published_locally());
}

TEST_F(sftp_publish, a_cancelled_upload_leaves_no_temporary_file) {
    write_bytes(shop + "data/img/101.jpg", std::string(1 << 20, '\x55'));
    auto remote = trusted(login());
    std::size_t reports = 0;
    const bool sent = remote->upload(
        "data/img/.101.jpg.korvana-tmp",
        [&, at = std::size_t(0)](char* buffer, std::size_t size) mutable {
            const std::string bytes = read_bytes(shop + "data/img/101.jpg");
            const std::size_t n = std::min(size, bytes.size() - at);
            std::copy_n(bytes.data() + at, n, buffer);
            at += n;
            return n;
        },
        [&](std::uint64_t) { return ++reports < 3; });
    EXPECT_FALSE(sent);
    EXPECT_EQ(reports, 3u);
    EXPECT_TRUE(on_server().empty());
}

TEST_F(sftp_publish, a_full_disk_on_the_server_is_named) {
    if (server.full_folder().empty())
        GTEST_SKIP() << "the test server has a small file system only when run as root";
    // 204,800 bytes in the first file of the upload order, so the error has to name this picture.
    write_bytes(shop + "data/img/101.jpg", std::string(200 << 10, '\x66'));
    sftp_login into_full = login();
    into_full.folder = server.full_folder();
    auto remote = trusted(into_full);
    const std::string message = error_of([&] { publish(*remote); });
    EXPECT_EQ(message.rfind("Die Datei data/img/101.jpg konnte nicht auf den Server übertragen "
                            "werden.\rMeldung des Servers: Der Server hat die Datei nicht "
                            "angenommen; wahrscheinlich ist sein Speicherplatz voll oder das "
                            "Kontingent erschöpft",
                            0),
              0u)
        << message;
}

} // namespace
} // namespace korvana::test
