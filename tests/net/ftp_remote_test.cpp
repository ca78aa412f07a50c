// Publishing against a real vsftpd on 127.0.0.1: the whole run over FTPS and
// FTP, the certificate question, and the servers that speak the other
// protocol.
#include "ftp_remote.h"

#include "file_helpers.h"
#include "ftp_server.h"
#include "publish/known_certs.h"
#include "publish/publish_plan.h"
#include "publish/publish_run.h"
#include "sftp_remote.h"
#include "sshd_server.h"
#include "store/error.h"
#include "store/files.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#ifdef _WIN32
#include "test_host_windows.h"
#else
#include "local_server.h"
#include <unistd.h>
#endif

namespace korvana::test {
namespace {

std::string error_of(const std::function<void()>& action) {
    try {
        action();
    } catch (const error& e) {
        return e.what();
    }
    return {};
}

class ftp_publish : public ::testing::Test {
protected:
    ftp_server server;
    temp_folder local;
    std::string shop = local.path() + "shop/";
    std::string known_certs = local.path() + "known_certs";
    std::string manifest_path = local.path() + "veroeffentlicht.txt";

    void SetUp() override {
        if (const auto why = ftp_server::unavailable())
            GTEST_SKIP() << *why;
        std::filesystem::create_directories(native_path(shop + "data/img"));
        write_bytes(shop + "index.html", "<html>start</html>");
        write_bytes(shop + "data/products.js", "var products=['101|Tisch|12,00'];");
        write_bytes(shop + "data/img/101.jpg", std::string(3000, '\x11'));
        write_bytes(shop + "data/img/102.jpg", std::string(70000, '\x22'));
    }

    ftp_login login(bool tls = true) const {
        return {"127.0.0.1", server.port(), server.user(), server.password(), "htdocs", tls};
    }
    // Connected, the certificate accepted as the user would.
    std::unique_ptr<ftp_remote> trusted(const ftp_login& with) {
        auto remote = std::make_unique<ftp_remote>(with, known_certs);
        if (remote->connect() == connect_result::connected)
            return remote;
        save_file(known_certs,
                  with_certificate(file_exists(known_certs) ? read_bytes(known_certs) : "",
                                   with.host, with.port, remote->unknown_certificate().der));
        remote = std::make_unique<ftp_remote>(with, known_certs);
        EXPECT_EQ(remote->connect(), connect_result::connected);
        return remote;
    }
    publish_outcome publish(remote& to, bool remove_pictures = false) {
        publish_manifest last = read_publish_manifest(manifest_path, "t");
        const std::vector<shop_file> files = read_shop_files(shop, local.path() + "program/");
        const publish_plan p = make_publish_plan(files, last, "data/img/");
        const publish_job job{shop, manifest_path, files, p.uploads,
                              remove_pictures ? p.removable_pictures : std::vector<std::string>{}};
        last.target = "t";
        return run_publish(to, job, last, [](const publish_progress&) { return true; });
    }
    std::map<std::string, std::string> on_server() const {
        const std::string folder = server.remote_folder_here() + "/htdocs";
        return std::filesystem::exists(native_path(folder)) ? files_below(folder)
                                                            : std::map<std::string, std::string>{};
    }
};

// The certificate cases need a TLS layer that checks the server's
// certificate; under Wine, Schannel checks none.
std::optional<std::string> no_checked_tls_here() {
#ifdef _WIN32
    if (runs_under_wine())
        return "Wine's Schannel checks no server certificate";
#endif
    return std::nullopt;
}

// Each case over FTPS (true) and plain FTP (false), into a folder below the
// folder the server starts in.
class ftp_publish_each : public ftp_publish, public ::testing::WithParamInterface<bool> {};
INSTANTIATE_TEST_SUITE_P(protocols, ftp_publish_each, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "ftps" : "ftp"; });

TEST_P(ftp_publish_each, publishes_byte_for_byte_then_only_what_changed) {
    auto remote = trusted(login(GetParam()));
    EXPECT_EQ(remote->root(), server.remote_folder() + "/htdocs");
    EXPECT_EQ(publish(*remote).uploaded, 4u);
    EXPECT_EQ(on_server(), files_below(shop));

    write_bytes(shop + "data/products.js", "var products=['101|Tisch|14,90'];");
    std::filesystem::remove(native_path(shop + "data/img/102.jpg"));
    const publish_outcome again = publish(*remote, true);
    EXPECT_EQ(again.uploaded, 1u);
    EXPECT_EQ(again.removed, 1u);
    EXPECT_EQ(on_server(), files_below(shop));
}

TEST_P(ftp_publish_each, a_cut_publish_completes_the_next_time) {
    auto remote = trusted(login(GetParam()));
    write_bytes(shop + "data/img/102.jpg", std::string(8 << 20, '\x33'));
    struct cutting : remote {
        cutting(korvana::remote& inner, ftp_server& server) : inner(inner), server(server) {}
        bool upload(const std::string& path, const upload_reader& read,
                    const std::function<bool(std::uint64_t)>& sent) override {
            return inner.upload(path, read, [&](std::uint64_t n) {
                if (path.find("102.jpg") != std::string::npos && n > 0 && !cut) {
                    server.cut_sessions();
                    cut = true;
                }
                return sent(n);
            });
        }
        void replace(const std::string& from, const std::string& to) override {
            inner.replace(from, to);
        }
        void remove(const std::string& path) override { inner.remove(path); }
        std::optional<std::vector<remote_file>> list(const std::string& folder) override {
            return inner.list(folder);
        }
        korvana::remote& inner;
        ftp_server& server;
        bool cut = false;
    } cut(*remote, server);
    const std::string message = error_of([&] { publish(cut); });
    EXPECT_NE(message.find("Die Datei data/img/102.jpg konnte nicht auf den Server übertragen"),
              std::string::npos)
        << message;
    EXPECT_FALSE(on_server().count("data/img/102.jpg"));

    auto again = trusted(login(GetParam()));
    publish(*again);
    EXPECT_EQ(on_server(), files_below(shop)); // no temporary file left
}

// The listing as vsftpd gives it to STAT -a on the control connection, "-a"
// showing the hidden temporary files.
TEST_P(ftp_publish_each, files_lost_on_the_server_are_sent_again_and_leftovers_removed) {
    auto remote = trusted(login(GetParam()));
    publish(*remote);
    const std::string there = server.remote_folder_here() + "/htdocs/";
    std::filesystem::remove(native_path(there + "data/img/101.jpg"));
    write_bytes(there + "index.html", "<html>");
    write_bytes(there + "data/.products.js.korvana-tmp", "half");
    EXPECT_EQ(publish(*remote).lost, 2u);
    EXPECT_EQ(on_server(), files_below(shop));
    EXPECT_NE(server.commands().find("\"STAT -a "), std::string::npos);
    // A folder not there is reported as such, and not made by the listing.
    EXPECT_FALSE(remote->list("data/neu/").has_value());
    EXPECT_FALSE(std::filesystem::exists(native_path(there + "data/neu")));
}

// The certificate cases: FTPS alone.
class ftps_certificate : public ftp_publish {
protected:
    void SetUp() override {
        ftp_publish::SetUp();
        if (IsSkipped())
            return;
        if (const auto why = no_checked_tls_here())
            GTEST_SKIP() << *why;
    }
};

// Asked before anything else is sent: the user's name and password do not go
// to a server whose certificate is not trusted yet.
TEST_F(ftps_certificate, one_that_does_not_verify_is_asked_about_before_the_login) {
    const std::string user_command = "\"USER " + server.user() + "\"";
    {
        ftp_remote first(login(), known_certs);
        EXPECT_EQ(first.connect(), connect_result::unknown_host_key);
        EXPECT_EQ(first.unknown_certificate().der, server.certificate());
        EXPECT_NE(first.unknown_certificate().subject.find("korvana-test"), std::string::npos);
        EXPECT_NE(first.unknown_certificate().issuer.find("korvana-test"), std::string::npos);
    }
    EXPECT_EQ(server.commands().find(user_command), std::string::npos) << server.commands();
    trusted(login());
    EXPECT_NE(server.commands().find(user_command), std::string::npos) << server.commands();
}

TEST_F(ftps_certificate, a_changed_one_is_refused_and_nothing_is_sent) {
    trusted(login());
    server.restart_with_new_certificate();
    ftp_remote changed(login(), known_certs);
    const std::string message = error_of([&] { changed.connect(); });
    EXPECT_EQ(message.rfind("WARNUNG: Der Server 127.0.0.1:" + std::to_string(server.port()) +
                                " weist sich mit einem anderen Zertifikat aus",
                            0),
              0u)
        << message;
    EXPECT_NE(message.find(certificate_fingerprint(server.certificate())), std::string::npos);
    EXPECT_THROW(publish(changed), error);
    EXPECT_TRUE(on_server().empty());
}

#ifndef _WIN32
// A certificate an authority the system trusts issued for the host is taken
// without a question, and nothing is kept for it: the system's store is the
// one consulted (here, in a mount namespace of a child, a store holding the
// test's authority). Under Wine a certificate added to the user's root store
// does not show in the root store (Wine builds it from the host's), and
// Schannel checks none anyway.
int publish_trusting(const std::string& ca_pem, const std::function<int()>& body) {
    const temp_folder here;
    write_bytes(here.file("ca-certificates.crt"), ca_pem);
    return run_with_file_over(here.file("ca-certificates.crt"),
                              "/etc/ssl/certs/ca-certificates.crt", body);
}

TEST_F(ftps_certificate, one_of_an_authority_the_system_trusts_needs_no_question) {
    server.restart_with_certificate_of_test_ca();
    const int answer = publish_trusting(server.ca_certificate(), [&] {
        try {
            ftp_remote remote(login(), known_certs);
            if (remote.connect() != connect_result::connected)
                return 1;
            return publish(remote).uploaded == 4 ? 0 : 2;
        } catch (const error&) {
            return 3;
        }
    });
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(on_server(), files_below(shop));
    EXPECT_FALSE(file_exists(known_certs));

    // The system's own store does not know the test's authority: asked.
    ftp_remote remote(login(), known_certs);
    EXPECT_EQ(remote.connect(), connect_result::unknown_host_key);
    EXPECT_EQ(remote.unknown_certificate().der, server.certificate());
}
#endif

TEST_P(ftp_publish_each, a_full_disk_names_the_file) {
    ftp_login into_full = login(GetParam());
    into_full.folder = server.full_folder();
    auto remote = trusted(into_full);
    const std::string message = error_of([&] { publish(*remote); });
    EXPECT_EQ(message.rfind("Die Datei data/img/102.jpg konnte nicht auf den Server übertragen "
                            "werden.\rMeldung des Servers: Der Server hat die Datei nicht "
                            "angenommen; wahrscheinlich ist sein Speicherplatz voll",
                            0),
              0u)
        << message;
}

// Each protocol pointed at the other's server says so.
TEST_F(ftp_publish, a_server_of_the_other_protocol_is_named) {
    sftp_login to_ftp;
    to_ftp.host = "127.0.0.1";
    to_ftp.port = server.port();
    to_ftp.user = server.user();
    to_ftp.folder = "htdocs";
    to_ftp.password = "x";
    sftp_remote sftp(to_ftp, local.file("known_hosts"));
    EXPECT_EQ(error_of([&] { sftp.connect(); }),
              "Der Server 127.0.0.1:" + std::to_string(server.port()) +
                  " spricht FTP, nicht SFTP. Wählen Sie auf der Seite »Optionen« das Protokoll "
                  "FTPS.");

    sshd_server sshd;
    ftp_login to_ssh = login();
    to_ssh.port = sshd.port();
    ftp_remote ftp(to_ssh, known_certs);
    EXPECT_EQ(error_of([&] { ftp.connect(); }),
              "Der Server 127.0.0.1:" + std::to_string(sshd.port()) +
                  " spricht SFTP, nicht FTP. Wählen Sie auf der Seite »Optionen« das Protokoll "
                  "SFTP.");
}

#ifndef _WIN32
// A server that takes the connection and says nothing: Abbrechen ends the wait.
TEST(publish_connect, a_cancel_ends_the_wait_for_a_silent_server_within_a_second) {
    int port = 0;
    const int silent = bound_locally(port);
    ASSERT_EQ(::listen(silent, 4), 0);
    sftp_login to;
    to.host = "127.0.0.1";
    to.port = port;
    to.user = "u";
    to.folder = "f";
    to.password = "x";
    temp_folder local;
    sftp_remote sftp(to, local.file("known_hosts"));
    ftp_remote ftp({"127.0.0.1", port, "u", "x", "f", true}, local.file("known_certs"));
    const auto cancel_after = [](std::chrono::milliseconds wait) {
        const auto until = std::chrono::steady_clock::now() + wait;
        return [until] { return std::chrono::steady_clock::now() < until; };
    };
    for (const std::function<connect_result()>& connect :
         std::vector<std::function<connect_result()>>{
             [&] { return sftp.connect(cancel_after(std::chrono::milliseconds(300))); },
             [&] { return ftp.connect(cancel_after(std::chrono::milliseconds(300))); }}) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(connect(), connect_result::cancelled);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    }
    ::close(silent);
}
#endif

} // namespace
} // namespace korvana::test
