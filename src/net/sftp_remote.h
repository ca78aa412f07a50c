#pragma once
// The server a shop is published to, over SFTP with libcurl (libssh2). The
// host key is checked against the program's own known_hosts file; a key seen
// for the first time is reported, not accepted, so the user can be asked.

#include "publish/known_hosts.h"
#include "publish/remote.h"

#include <memory>
#include <string>
#include <vector>

namespace korvana {

struct sftp_login {
    std::string host;
    int port = 22;
    std::string user;
    std::string folder;   // the shop's root on the server, UTF-8; relative: below the home
    std::string key_file; // a private key file; empty: log in with the password
    std::string password;
};

class sftp_remote : public remote {
public:
    sftp_remote(sftp_login login, std::string known_hosts_path);
    ~sftp_remote() override;
    sftp_remote(const sftp_remote&) = delete;
    sftp_remote& operator=(const sftp_remote&) = delete;

    // Connects and logs in; false when the server's host key is not yet in
    // the known_hosts file (then unknown_key() holds it, and nothing else was
    // done). An error with a German message when the key has changed (nothing
    // is published), the login is refused or the server cannot be reached.
    bool connect();
    const std::string& unknown_key() const { return unknown_key_; }

    bool upload(const std::string& path, std::string_view bytes,
                const std::function<bool(std::uint64_t)>& sent) override;
    void replace(const std::string& from, const std::string& to) override;
    void remove(const std::string& path) override;

private:
    struct handle;
    std::unique_ptr<handle> curl_;
    sftp_login login_;
    std::string known_hosts_path_;
    std::string known_hosts_;
    host_key_match seen_ = host_key_match::known;
    std::string seen_key_;
    std::string unknown_key_;

    friend int check_host_key(void* self, int type, const char* key, std::size_t length);
    void run_commands(const std::vector<std::string>& commands);
    [[noreturn]] void fail(int code) const;
    std::string url_of(const std::string& path) const;
    std::string server_path_of(const std::string& path) const;
    void prepare();
};

} // namespace korvana
