#pragma once
// An OpenSSH server for the publishing tests: sshd on 127.0.0.1 on a free
// port, run as the current user with a configuration, host key, authorized
// key and remote folder of its own in a temporary folder; stopped at the end.
//
// On Linux the test starts it itself. A Windows test program under Wine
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

// The keys a server uses, with OpenSSH's default algorithms either way.
// libssh2's Windows crypto (WinCNG) knows no Ed25519 and reads RSA keys from
// PEM files only.
enum class ssh_keys { ed25519, rsa_pem };

#ifndef _WIN32
// A socket bound to 127.0.0.1 on a free port; its port into `port`.
int bound_locally(int& port);
#endif

class sshd_server {
public:
    explicit sshd_server(ssh_keys keys = ssh_keys::ed25519);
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
    std::string remote_folder() const;
    std::string remote_folder_here() const;
    // A key the server accepts, and one it does not know.
    std::string user_key() const;
    std::string stranger_key() const;
    // The host key's fingerprint as ssh-keygen shows it ("SHA256:...") and
    // its type ("ssh-ed25519").
    std::string host_key_fingerprint() const;
    std::string host_key_type() const;
    // The line of a known_hosts file that accepts the server.
    std::string known_hosts_line() const;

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
    void start();
    void stop();
    void make_key(const std::string& path) const;

    temp_folder folder_;
    ssh_keys keys_;
    pid_t pid_ = -1;
#else
private:
    std::string command(const std::string& line) const;

    std::map<std::string, std::string> given_;
#endif
    std::string user_;
    int port_ = 0;
};

} // namespace korvana::test
