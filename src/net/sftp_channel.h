#pragma once
// SFTP version 3 (as OpenSSH serves it) over an SSH channel of libssh:
// requests go out with an id, answers are taken by id, so several requests
// can be under way at once (pipelined writes). Every failure of the
// connection itself is an error with the German text of a lost connection;
// what the server answers to a request is a status for the caller to judge.

#include <libssh/libssh.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace korvana {

// The status codes of SFTP version 3.
enum class sftp_code : std::uint32_t {
    ok = 0,
    eof = 1,
    no_such_file = 2,
    permission_denied = 3,
    failure = 4,
    bad_message = 5,
    op_unsupported = 8,
};

struct sftp_status {
    sftp_code code = sftp_code::ok;
    std::string message; // the server's own text, maybe empty
    bool ok() const { return code == sftp_code::ok; }
};

// An entry of a folder's listing.
struct sftp_entry {
    std::string name;
    bool is_file = false;
    std::uint64_t size = 0;
};

class sftp_channel {
public:
    // Opens the channel's "sftp" subsystem and agrees on version 3.
    explicit sftp_channel(ssh_session session);
    ~sftp_channel();
    sftp_channel(const sftp_channel&) = delete;
    sftp_channel& operator=(const sftp_channel&) = delete;

    bool has_extension(const std::string& name) const { return extensions_.count(name) > 0; }

    // The server's absolute form of a path; nullopt-like empty on a failure.
    std::string real_path(const std::string& path, sftp_status& status);
    // A handle of the file opened for writing, made or emptied; empty on a
    // failure (then `status` says why).
    std::string open_for_writing(const std::string& path, sftp_status& status);
    // The same in two halves, so several requests can be under way: each
    // start_ sends and returns the request's id, opened() and finish() wait
    // for its answer.
    std::uint32_t start_open_for_writing(const std::string& path);
    std::string opened(std::uint32_t id, sftp_status& status);
    std::uint32_t start_close(const std::string& handle);
    std::uint32_t start_posix_rename(const std::string& from, const std::string& to);
    // Sends a write and returns its id without waiting for the answer.
    std::uint32_t start_write(const std::string& handle, std::uint64_t offset,
                              std::string_view bytes);
    sftp_status finish(std::uint32_t id);
    sftp_status close(const std::string& handle);
    sftp_status remove(const std::string& path);
    sftp_status make_folder(const std::string& path);
    sftp_status rename(const std::string& from, const std::string& to);
    // OpenSSH's rename that replaces the target in one step.
    sftp_status posix_rename(const std::string& from, const std::string& to);
    // A folder's listing (sftp_lister): the folder's handle comes with
    // opened(); each read gives the next part of the listing: read_names()
    // adds its entries ("." and ".." left out) and returns true, or returns
    // false with the status (eof at the end).
    std::uint32_t start_open_folder(const std::string& path);
    std::uint32_t start_read_folder(const std::string& handle);
    bool read_names(std::uint32_t id, std::vector<sftp_entry>& into, sftp_status& status);

    // Whether the answer to `id` is here, taking only what has arrived.
    bool answered(std::uint32_t id);

private:
    struct packet {
        std::uint8_t type = 0;
        std::string body; // after the id
    };
    std::uint32_t send(std::uint8_t type, std::string_view body);
    packet wait_for(std::uint32_t id);
    void file_answer(packet answer);
    bool take_arrived();
    packet read_packet();
    void read_exactly(char* into, std::size_t size);
    sftp_status status_of(const packet& answer);
    [[noreturn]] void lost() const;

    ssh_session session_;
    ssh_channel channel_;
    std::uint32_t next_id_ = 1;
    std::map<std::uint32_t, packet> arrived_;
    std::string inbound_; // read from the channel, not yet a packet
    std::size_t inbound_at_ = 0;
    std::set<std::string> extensions_;
};

} // namespace korvana
