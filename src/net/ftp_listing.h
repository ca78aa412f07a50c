#pragma once
// A folder's listing as FTP servers send it: MLSD's facts, or LIST in the
// forms of Unix servers ("-rw-r--r-- 1 owner group 1234 Dec 26 00:56 name")
// and of Windows servers ("12-26-26  01:00AM  1234 name", "<DIR>" for a
// folder). Only files are taken; lines of another form are passed over.

#include "publish/remote.h"

#include <optional>
#include <string_view>
#include <vector>

namespace korvana {

std::vector<remote_file> files_of_listing(std::string_view text, bool mlsd);

// What the server's answer to "STAT -a <folder>" says, found among the other
// replies given: a reply of lines between "21x-" and "21x " (each perhaps
// after one space) with a Unix listing that names the folder itself (".").
// Anything else is of no use: an empty reply (no such folder, or a server
// that took "-a" for a name), a server's own status, an error.
struct status_reply {
    enum { listing, of_no_use } answer = of_no_use;
    std::vector<remote_file> files;
};
status_reply read_status_reply(std::string_view replies);

} // namespace korvana
