#pragma once
// The server a shop is published to, over FTP or FTPS (FTP with explicit
// TLS, AUTH TLS, TLS 1.2 or later) with libcurl, in passive mode. FTPS
// checks the server's certificate against the system's store; one that does
// not verify is reported with its details, not accepted, so the user can be
// asked, and is kept in the program's known_certs file once accepted. The
// folder is made absolute once per connection from the folder the server
// starts in, and each file replaces the old one by RNFR/RNTO.

#include "ftp_listing.h"
#include "publish/known_certs.h"
#include "publish/remote.h"
#include "ssh_connection.h"

#include <memory>
#include <string>

namespace korvana {

struct ftp_login {
    std::string host;
    int port = 21;
    std::string user;
    std::string password;
    std::string folder; // UTF-8; relative: below the folder the server starts in
    bool tls = true;
};

class ftp_remote : public remote {
public:
    ftp_remote(ftp_login login, std::string known_certs_path);
    ~ftp_remote() override;
    ftp_remote(const ftp_remote&) = delete;
    ftp_remote& operator=(const ftp_remote&) = delete;

    // Connects and logs in; unknown_host_key when FTPS meets a certificate
    // that neither verifies nor is in known_certs (then unknown_certificate()
    // holds it, and nothing else was done). An error with a German message
    // when the certificate is another than the one accepted, the login is
    // refused, the server speaks SSH or cannot be reached.
    connect_result connect(const keep_waiting& go_on = [] { return true; });
    const server_certificate& unknown_certificate() const { return unknown_; }
    const std::string& root() const { return root_; }

    bool upload(const std::string& path, const upload_reader& read,
                const std::function<bool(std::uint64_t)>& sent) override;
    void replace(const std::string& from, const std::string& to) override;
    void remove(const std::string& path) override;
    // By STAT -a on the control connection where the server answers it with
    // a listing, else by MLSD where it has it, else by LIST in the forms Unix
    // and Windows servers give.
    std::optional<std::vector<remote_file>> list(const std::string& folder) override;

    struct handle; // the curl handle and the state of its transfer

private:
    int perform_commands(const std::vector<std::string>& commands);
    int perform();
    int perform_listing(const std::string& url, const char* command, std::string& into);
    status_reply status_listing(const std::string& path);
    void trust_pinned_certificate(const std::string& der);
    bool certificate_accepted(const keep_waiting& go_on);
    server_certificate fetch_certificate();
    std::string url_of(const std::string& absolute) const;
    std::string server_path_of(const std::string& path) const;
    // `reply`: the server's last answer, when not the handle's.
    [[noreturn]] void fail(int code, bool writing, long reply = -1) const;
    std::string server() const;

    std::unique_ptr<handle> curl_;
    ftp_login login_;
    std::string known_certs_path_;
    std::string known_certs_;
    server_certificate unknown_;
    std::string root_;
    const keep_waiting* go_on_ = nullptr;
};

} // namespace korvana
