#pragma once
// An FTP server for the publishing tests: vsftpd on 127.0.0.1 on a free
// port, passive mode, plain FTP and FTPS (AUTH TLS) with a self-signed
// certificate the test makes, the user's login with a password of the test.
//
// On Linux the test starts it itself. It runs in a mount namespace of its
// own, where a shadow file gives the user that password and the PAM service
// takes it; so it needs root. A Windows test program under Wine cannot start
// a Linux vsftpd: there the server is the one scripts/test-windows starts
// with sshd_host, handed over through KORVANA_TEST_FTP_* variables and driven
// through its control port; each test finds it reset to a fresh state.

#include <optional>
#include <string>

#ifdef _WIN32
#include <map>
#else
#include "temp_folder.h"
#include <sys/types.h>
#endif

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
    // The folder the server starts the user in, absolute, as the server
    // names it; the same folder as the test's own file system names it. A
    // folder of 64 KB, absolute.
    std::string remote_folder() const;
    std::string remote_folder_here() const;
    std::string full_folder() const;
    // The certificate as the server sends it (DER).
    std::string certificate() const;
    // The commands the server was sent, one a line (vsftpd's log, with
    // "PASS <password>" for every password).
    std::string commands() const;

    void restart_with_new_certificate();
    // Starts anew with a certificate for 127.0.0.1 that a certificate
    // authority of the test issued; ca_certificate() is that authority's
    // (PEM), for a store that trusts it.
    void restart_with_certificate_of_test_ca();
    std::string ca_certificate() const;
    void cut_sessions();

#ifndef _WIN32
    // Back to the state after the start, with a new self-signed certificate
    // and an empty remote folder.
    void reset();
    // The server's folder (certificates, remote folder).
    const std::string& folder() const {
        return folder_.path();
    }
    std::string log_path() const;

private:
    void make_certificate();
    void start();

    temp_folder folder_;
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
