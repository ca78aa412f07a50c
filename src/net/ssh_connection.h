#pragma once
// A logged-in SSH connection through libssh. The host key is checked against
// the program's own known_hosts file; a key seen for the first time is
// reported, not accepted, so the user can be asked. The login is by password
// (or keyboard-interactive with it), by a private key file in OpenSSH's own
// format or PEM (Ed25519, ECDSA, RSA signing with SHA-2), with or without a
// passphrase, or by the keys of a running agent.

#include "tcp_connect.h"

#include <libssh/libssh.h>

#include <string>

namespace korvana {

enum class ssh_login_kind { password, key_file, agent };

struct ssh_login {
    std::string host;
    int port = 22;
    std::string user;
    ssh_login_kind kind = ssh_login_kind::password;
    std::string key_file;   // for key_file
    std::string passphrase; // for an encrypted key file
    std::string password;   // for password
};

enum class connect_result { connected, unknown_host_key, cancelled };

// Whether the key file is encrypted, so that a passphrase must be asked for;
// false also when it cannot be read (the login then says so).
bool key_needs_passphrase(const std::string& key_file);

class ssh_connection {
public:
    ssh_connection(ssh_login login, std::string known_hosts_path);
    ~ssh_connection();
    ssh_connection(const ssh_connection&) = delete;
    ssh_connection& operator=(const ssh_connection&) = delete;

    // Connects and logs in; unknown_host_key when the server's key is not in
    // the known_hosts file (then unknown_key() holds it, and nothing else was
    // done). An error with a German message when the key has changed
    // (nothing is published), the login is refused, the server speaks FTP or
    // cannot be reached.
    connect_result connect(const keep_waiting& go_on);
    const std::string& unknown_key() const { return unknown_key_; }
    ssh_session session() const { return session_; }
    std::string server() const { return server_name(login_.host, login_.port); }

private:
    void open_socket(socket_handle socket);
    bool exchange_keys(const keep_waiting& go_on);
    bool host_key_accepted();
    void log_in();
    bool log_in_with_password();
    bool log_in_with_key_file();
    [[noreturn]] void refused(const std::string& detail) const;

    ssh_login login_;
    std::string known_hosts_path_;
    std::string known_hosts_;
    ssh_session session_ = nullptr;
    std::string unknown_key_;
};

} // namespace korvana
