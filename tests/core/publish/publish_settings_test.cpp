// Where the shop is published: config.ini's [publish] section read and
// written, the warning before a publish, the server folder's form and the
// keyring's names.

#include "publish/publish_settings.h"
#include "store/settings.h"

#include "file_helpers.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

namespace korvana::test {
namespace {

// std::tie holds references, so a tuple has to be compared while its publish_settings still lives,
// as it does within one EXPECT_EQ even for a temporary. A member left out of this list would not
// be compared.
auto fields(const publish_settings& p) {
    return std::tie(p.protocol, p.host, p.port, p.user, p.folder, p.use_key, p.key_file, p.keyring,
                    p.resend_all);
}

// The port follows the protocol asked for, while key_file is filled in for ftp and ftps too, so a
// test changes just the fields it is about.
publish_settings complete(publish_protocol protocol = publish_protocol::sftp) {
    publish_settings p;
    p.protocol = protocol;
    p.port = default_port_of(protocol);
    p.host = "shop.example.de";
    p.user = "anna";
    p.folder = "htdocs";
    p.key_file = "/home/anna/.ssh/id_ed25519";
    return p;
}

TEST(publish_settings, are_read_back_as_written) {
    publish_settings ftp = complete(publish_protocol::ftp);
    // Without an entry use_key reads as true and keyring as false. Both are turned round here, so
    // a value that was not written would come back as its default and differ.
    ftp.use_key = false;
    ftp.keyring = true;
    publish_settings sftp = complete();
    sftp.host = "mueller-shop.de";
    sftp.port = 2222;
    sftp.resend_all = true;
    sftp.key_file = "/home/juergen/.ssh/shop";
    for (const publish_settings& written : {ftp, sftp, complete(publish_protocol::ftps)}) {
        temp_folder program;
        settings_file settings(program.file("config.ini"));
        write_publish_settings(settings, written);
        EXPECT_EQ(fields(read_publish_settings(settings)), fields(written)) << written.host;
    }
}

// A section written by hand, or by an older program: what is missing or
// unknown reads as the defaults, a port that is no number as 0, which the
// warning then refuses.
TEST(publish_settings, missing_or_unknown_values_read_as_the_defaults) {
    // A missing port takes the default of the protocol read, 22 for sftp and 21 for ftp, whereas
    // port=zwei is present but no number and gives 0. The unknown scp falls back to sftp together
    // with its port.
    const struct {
        const char* section;
        publish_protocol protocol;
        int port;
        bool use_key;
    } cases[] = {
        {"", publish_protocol::sftp, 22, true},
        {"protocol=scp\r\n", publish_protocol::sftp, 22, true},
        {"protocol=ftp\r\n", publish_protocol::ftp, 21, true},
        {"protocol=ftps\r\nport=990\r\nlogin=password\r\n", publish_protocol::ftps, 990, false},
        {"port=zwei\r\n", publish_protocol::sftp, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.section);
        temp_folder program;
        write_bytes(program.file("config.ini"), std::string("[publish]\r\n") + c.section);
        const publish_settings read =
            read_publish_settings(settings_file(program.file("config.ini")));
        EXPECT_EQ(read.protocol, c.protocol);
        EXPECT_EQ(read.port, c.port);
        EXPECT_EQ(read.use_key, c.use_key);
        EXPECT_FALSE(read.keyring);
        EXPECT_FALSE(read.resend_all);
    }
}

TEST(publish_settings, the_warning_names_what_a_publish_cannot_go_without) {
    const std::string missing = "Bitte geben Sie auf der Seite \"Optionen\" unter "
                                "\"Veröffentlichen\" den Server, den Benutzernamen und den Ordner "
                                "auf dem Server an.";
    const std::string port = "Der Port muss eine Zahl von 1 bis 65535 sein.";
    // Changes a copy of the complete settings, so each refused row has a single field wrong and
    // its warning can have only that cause.
    const auto with = [](auto change) {
        publish_settings p = complete();
        change(p);
        return p;
    };
    // The upper port limit is tried from both sides: 65535 passes, 65536 is refused. An empty
    // warning means that nothing stands in the way.
    const struct {
        const char* what;
        publish_settings settings;
        std::string warning;
    } cases[] = {
        {"complete", complete(), ""},
        {"no host", with([](publish_settings& p) { p.host.clear(); }), missing},
        {"no user", with([](publish_settings& p) { p.user.clear(); }), missing},
        {"no folder", with([](publish_settings& p) { p.folder.clear(); }), missing},
        {"port 0", with([](publish_settings& p) { p.port = 0; }), port},
        {"port 65536", with([](publish_settings& p) { p.port = 65536; }), port},
        {"port 65535", with([](publish_settings& p) { p.port = 65535; }), ""},
        {"FTP needs no key file", with([](publish_settings& p) {
             p.protocol = publish_protocol::ftp;
             p.key_file.clear();
         }),
         ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(publish_settings_warning(c.settings), c.warning) << c.what;
}

TEST(publish_settings, the_server_folder_and_keyring_names) {
    // Trailing slashes go, however many, and so does a leading ~ or ~/, which leaves an empty form
    // for the home folder itself. A lone / has to stay, or the root would turn into that same
    // empty form.
    const struct {
        const char* folder;
        const char* form;
    } cases[] = {{"htdocs", "htdocs"},
                 {"htdocs///", "htdocs"},
                 {"~/htdocs/", "htdocs"},
                 {"~", ""},
                 {"~/", ""},
                 {"/var/www/", "/var/www"},
                 {"/", "/"},
                 {"~anna/www", "~anna/www"}};
    for (const auto& c : cases)
        EXPECT_EQ(remote_folder_form(c.folder), c.form) << c.folder;
    publish_settings p = complete();
    // A port other than the default shows that the entry carries it. The passphrase entry is built
    // from the key file's path, without user, host or port.
    p.port = 2222;
    EXPECT_EQ(keyring_entry_of(p), "anna@shop.example.de:2222");
    EXPECT_EQ(passphrase_keyring_entry_of(p), "key:/home/anna/.ssh/id_ed25519");
}

} // namespace
} // namespace korvana::test
