#pragma once
// An OpenSSH server for the publishing tests: sshd on 127.0.0.1 on a free
// port, run as the current user with a configuration, host key, authorized
// key and remote folder of its own in a temporary folder; stopped at the end.
//
// On Linux the test starts it itself; run as root, the server runs in a
// mount namespace of its own, with a shadow file that gives the user a
// password and a small file system for full_folder(). A Windows test program under Wine
// cannot start a Linux sshd: there the server is the one scripts/test-windows
// starts with sshd_host, handed over through KORVANA_TEST_SSHD_* variables and
// driven through its control port; each test finds it reset to a fresh state.

#include <optional>
#include <string>

#ifdef _WIN32
#include <map>
#else
#include "temp_folder.h"
#include <sys/types.h>
#endif

namespace korvana::test {

// The host keys the server has (Ed25519, ECDSA and RSA, all at once), and
// the user keys it accepts, of each type and file format.
inline constexpr const char* host_key_types[] = {"ed25519", "ecdsa", "rsa"};
struct user_key_kind {
    const char* name;
    const char* keygen; // ssh-keygen's options
    bool passphrase;
};
inline constexpr user_key_kind user_key_kinds[] = {
    {"ed25519", "-t ed25519", false},
    {"ecdsa", "-t ecdsa -b 256", false},
    {"rsa", "-t rsa -b 3072", false},
    {"rsa_pem", "-t rsa -b 2048 -m PEM", false},
    {"ecdsa_pem", "-t ecdsa -b 384 -m PEM", false},
    {"ed25519_passphrase", "-t ed25519", true},
    {"rsa_pem_passphrase", "-t rsa -b 2048 -m PEM", true},
};
inline constexpr const char* test_passphrase = "Schlüssel & Geheimnis";

class sshd_server {
public:
    sshd_server();
    ~sshd_server();
    sshd_server(const sshd_server&) = delete;
    sshd_server& operator=(const sshd_server&) = delete;

    // Why no server can be had here (only ever on Windows, run without
    // scripts/test-windows); nothing when there is one.
    static std::optional<std::string> unavailable();

    int port() const { return port_; }
    const std::string& user() const { return user_; }
    // The shop's root as the server names it, an absolute path without a
    // final "/"; and the same folder as the test's own file system names it.
    // SFTP starts in it, as in the user's home.
    std::string remote_folder() const;
    std::string remote_folder_here() const;
    // A key the server accepts (Ed25519 unless another of user_key_kinds is
    // named), and one it does not know.
    std::string user_key(const std::string& kind = "ed25519") const;
    std::string stranger_key() const;
    // The password of the user; empty where the server cannot be given one
    // (it takes a run as root).
    std::string password() const;
    // A folder of the server, 64 KB in size, absolute; empty where none can
    // be had (it takes a run as root).
    std::string full_folder() const;
    // A host key's fingerprint as ssh-keygen shows it ("SHA256:...") and
    // its type ("ssh-ed25519").
    std::string host_key_fingerprint(const std::string& type = "ed25519") const;
    std::string host_key_type(const std::string& type = "ed25519") const;
    // The line of a known_hosts file that accepts the server by that key.
    std::string known_hosts_line(const std::string& type = "ed25519") const;

    // Starts anew with another host key, or with a server that refuses every
    // write (besides the remote folder losing its write permission).
    void restart_with_new_host_key();
    void restart_read_only();
    // Kills the server's sessions (as a lost connection would end them); the
    // server goes on listening.
    void cut_sessions();

#ifndef _WIN32
    // Back to the state after the start: the first host key, writable and
    // empty remote folder.
    void reset();
    // The server's folder (host keys, user keys, remote folder).
    const std::string& folder() const {
        return folder_.path();
    }

private:
    void write_config(bool read_only);
    void make_host_keys();
    void prepare_password_login();
    void start();
    void stop();

    temp_folder folder_;
    pid_t pid_ = -1;
    bool as_root_ = false;
#else
private:
    std::string command(const std::string& line) const;

    std::map<std::string, std::string> given_;
#endif
    std::string user_;
    int port_ = 0;
};

} // namespace korvana::test
