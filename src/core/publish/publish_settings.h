#pragma once
// Where the shop is published, as config.ini's [publish] section holds it.
// The password is never among them.

#include "store/settings.h"

#include <string>

namespace korvana {

enum class publish_protocol { sftp, ftps, ftp };

// 22 for SFTP, 21 for FTP and FTPS.
int default_port_of(publish_protocol protocol);

struct publish_settings {
    publish_protocol protocol = publish_protocol::sftp;
    std::string host; // code-page text, as the other settings
    int port = 22;    // the protocol's unless one is set
    std::string user;
    std::string folder;   // the shop's root on the server
    bool use_key = true;  // false: log in with a password
    std::string key_file; // a path
    bool keyring = false; // the password is kept in the system's keyring
    // The next publish sends every file, as to a new server.
    bool resend_all = false;
};

publish_settings read_publish_settings(const settings_file& settings);
void write_publish_settings(settings_file& settings, const publish_settings& publish);

// The German warning for settings a publish cannot go without; empty when
// they are complete.
std::string publish_settings_warning(const publish_settings& publish);

// The folder in the form a server resolves: trailing slashes dropped, and
// "~" or a leading "~/" taken off, so "~/htdocs" and "htdocs" both name the
// folder below the home and "~" the home itself (""). An absolute folder
// keeps its leading "/".
std::string remote_folder_form(std::string folder);

// The name the password is kept under in the keyring: "user@host:port".
std::string keyring_entry_of(const publish_settings& publish);
// The name the passphrase of the key file is kept under: "key:" and its path.
std::string passphrase_keyring_entry_of(const publish_settings& publish);

} // namespace korvana
