#pragma once
// An FTP server for the publishing tests (Linux): vsftpd on 127.0.0.1 on a
// free port, passive mode, plain FTP and FTPS (AUTH TLS) with a self-signed
// certificate the test makes, the user's login with a password of the test.
// It runs in a mount namespace of its own, where a shadow file gives the
// user that password and the PAM service takes it; so it needs root.

#include "temp_folder.h"

#include <optional>
#include <string>
#include <sys/types.h>

namespace korvana::test {

class ftp_server {
public:
    ftp_server();
    ~ftp_server();
    ftp_server(const ftp_server&) = delete;
    ftp_server& operator=(const ftp_server&) = delete;

    // Why no server can be had here; nothing when there is one.
    static std::optional<std::string> unavailable();

    int port() const { return port_; }
    const std::string& user() const { return user_; }
    std::string password() const;
    // The folder the server starts the user in, absolute; the same folder
    // here. A folder of 64 KB, absolute.
    std::string remote_folder() const;
    std::string full_folder() const;
    // The certificate as the server sends it (DER).
    std::string certificate() const;

    void restart_with_new_certificate();
    // Starts anew with a certificate for 127.0.0.1 that a certificate
    // authority of the test issued; ca_certificate() is that authority's
    // (PEM), for a store that trusts it.
    void restart_with_certificate_of_test_ca();
    std::string ca_certificate() const;
    void cut_sessions();

private:
    void make_certificate();
    void start();

    temp_folder folder_;
    std::string user_;
    int port_ = 0;
    pid_t pid_ = -1;
};

} // namespace korvana::test
