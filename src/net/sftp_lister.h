#pragma once
// The listings of several folders over an SFTP channel, with several reads
// under way. Over a channel of their own the server lists them (OpenSSH
// serves each channel in a process of its own) while files go over another:
// pump() takes what has arrived and keeps the reads under way without
// waiting; listed() waits for the rest.

#include "sftp_channel.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace korvana {

// Folder reads a listing keeps under way.
inline constexpr std::size_t sftp_folder_reads_in_flight = 8;

struct folder_entries {
    sftp_status status; // no_such_file: the folder is not there
    std::vector<sftp_entry> entries;
};

class sftp_lister {
public:
    // The folders by the server's paths; the connection's failures throw.
    sftp_lister(sftp_channel& channel, const std::vector<std::string>& paths);
    void pump();
    // In the order of the paths.
    std::vector<folder_entries> listed();
    // The folder whose answer was taken last (a lost connection's).
    std::size_t folder() const { return folder_; }

private:
    enum class step { opening, reading, closing };
    struct request {
        std::uint32_t id;
        std::size_t folder;
        step what;
    };
    struct folder_state {
        std::string handle;
        std::size_t reads = 0; // under way
        bool ended = false;
        folder_entries found;
    };
    void take(const request& r);

    sftp_channel& channel_;
    std::vector<folder_state> folders_;
    std::deque<request> queue_; // in the order sent
    std::size_t folder_ = 0;
};

} // namespace korvana
