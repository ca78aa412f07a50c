#pragma once
// The server a shop is published to, over SFTP on an SSH connection of
// libssh. The shop's folder is resolved once per connection through the
// server, so a folder below the home ("htdocs", "~/htdocs") works as an
// absolute one; a file replaces its old version in one step where the server
// offers OpenSSH's posix-rename.

#include "publish/remote.h"
#include "sftp_channel.h"
#include "sftp_lister.h"
#include "ssh_connection.h"

#include <memory>
#include <string>
#include <vector>

namespace korvana {

// Writes of this size, this many under way per file: a file's round trips
// overlap, and a few hundred KB are held per file.
inline constexpr std::size_t sftp_chunk_size = 32 * 1024;
inline constexpr std::size_t sftp_writes_in_flight = 16;

struct sftp_login {
    std::string host;
    int port = 22;
    std::string user;
    std::string folder;   // the shop's root on the server, UTF-8; relative: below the home
    std::string key_file; // a private key file; empty: the password, or the agent
    std::string password;
    std::string passphrase; // of an encrypted key file
    bool agent = false;     // with no key file: the keys of a running SSH agent
};

class sftp_remote : public remote {
public:
    sftp_remote(const sftp_login& login, std::string known_hosts_path);
    ~sftp_remote() override;
    sftp_remote(const sftp_remote&) = delete;
    sftp_remote& operator=(const sftp_remote&) = delete;

    // Connects, logs in and finds the shop's folder (see ssh_connection).
    connect_result connect(const keep_waiting& go_on = [] { return true; });
    const std::string& unknown_key() const { return connection_.unknown_key(); }
    // The folder as the server names it, once connected.
    const std::string& root() const { return root_; }
    bool replaces_atomically() const { return atomic_rename_; }

    bool upload(const std::string& path, const upload_reader& read,
                const std::function<bool(std::uint64_t)>& sent) override;
    void replace(const std::string& from, const std::string& to) override;
    void remove(const std::string& path) override;
    // Up to four files at once where the server replaces in one step.
    bool send_files(const std::vector<outgoing_file>& files,
                    const std::function<bool(std::size_t, std::uint64_t)>& sent,
                    const std::function<void(std::size_t)>& placed) override;
    std::optional<std::vector<remote_file>> list(const std::string& folder) override;
    // Over a channel of its own where the server opens one, so the folders
    // are listed while files go.
    void start_listing(const std::vector<std::string>& folders) override;
    server_listing listed() override;

private:
    sftp_channel& channel();
    void find_root();
    std::string server_path_of(const std::string& path) const;
    void make_folders_for(const std::string& server_path);
    [[noreturn]] void fail(const sftp_status& status, bool writing) const;
    std::optional<std::vector<remote_file>> files_of(const folder_entries& found) const;

    std::string folder_;
    ssh_connection connection_;
    std::unique_ptr<sftp_channel> channel_;
    // The listings under way, and the folders they are of.
    std::unique_ptr<sftp_channel> listing_channel_;
    std::unique_ptr<sftp_lister> lister_;
    std::vector<std::string> listing_folders_;
    std::string root_;
    bool atomic_rename_ = false;
};

} // namespace korvana
