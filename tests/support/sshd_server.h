#pragma once
// An OpenSSH server for the publishing tests: sshd on 127.0.0.1 on a free
// port, run as the current user with a configuration, host key, authorized
// key and remote folder of its own in a temporary folder; stopped at the end.
// Linux only.

#include "temp_folder.h"

#include <string>
#include <sys/types.h>

namespace korvana::test {

class sshd_server {
public:
    sshd_server();
    ~sshd_server();
    sshd_server(const sshd_server&) = delete;
    sshd_server& operator=(const sshd_server&) = delete;

    int port() const { return port_; }
    const std::string& user() const { return user_; }
    // The shop's root on the server, an absolute path without a final "/".
    std::string remote_folder() const { return folder_.path() + "remote"; }
    // A key the server accepts, and one it does not know.
    std::string user_key() const { return folder_.file("user_key"); }
    std::string stranger_key() const { return folder_.file("stranger_key"); }
    // The host key's fingerprint as ssh-keygen shows it ("SHA256:...").
    std::string host_key_fingerprint() const;
    // The line of a known_hosts file that accepts the server.
    std::string known_hosts_line() const;

    // Starts anew with another host key, or with a server that refuses every
    // write (besides the remote folder losing its write permission).
    void restart_with_new_host_key();
    void restart_read_only();
    // Kills the server's sessions (as a lost connection would end them); the
    // server goes on listening.
    void cut_sessions();

private:
    void write_config(bool read_only);
    void start();
    void stop();

    temp_folder folder_;
    std::string user_;
    int port_ = 0;
    pid_t pid_ = -1;
};

} // namespace korvana::test
