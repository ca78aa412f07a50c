#pragma once
// The server a shop is published to, as the publish run sees it. Paths are
// below the shop's folder on the server, "/" between the parts. Every failure
// is an `error` whose message is the server's (or the connection's) own.

#include "store/error.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace korvana {

// A file in a folder on the server.
struct remote_file {
    std::string name;
    std::uint64_t size = 0;
};

// A folder's files on the server, by the folder ("" or ending in "/");
// nullopt for a folder that is not there.
using server_listing = std::map<std::string, std::optional<std::vector<remote_file>>>;

// A folder that could not be listed, with the server's reason.
class listing_failure : public error {
public:
    listing_failure(std::string folder, const error& cause)
        : error(cause), folder(std::move(folder)) {}
    std::string folder;
};

using upload_reader = std::function<std::size_t(char* buffer, std::size_t size)>;

// A file for send_files: uploaded as `temp`, then put in place of `target`.
struct outgoing_file {
    std::string temp;
    std::string target;
    upload_reader read;
};

// The failure of one file of send_files: its index, and whether it was
// sent whole and only its replace failed.
class upload_failure : public error {
public:
    upload_failure(std::size_t file, bool replacing, const error& cause)
        : error(cause), file(file), replacing(replacing) {}
    std::size_t file;
    bool replacing;
};

class remote {
public:
    virtual ~remote() = default;
    // Writes the bytes `read` gives as the file `path`, making missing
    // folders; `read` fills up to `size` bytes of `buffer` and returns how
    // many, 0 at the end, so a file of any size travels in pieces. `sent`
    // gets the bytes the server has taken so far; when it returns false the
    // upload stops and upload returns false (what arrived may stay).
    virtual bool upload(const std::string& path, const upload_reader& read,
                        const std::function<bool(std::uint64_t)>& sent) = 0;
    // Puts the file `from` in the place of `to` in the same folder, replacing
    // the file there.
    virtual void replace(const std::string& from, const std::string& to) = 0;
    virtual void remove(const std::string& path) = 0;
    // Uploads and replaces each file, several at once where the server
    // allows it (here: one after another). `sent(i, bytes)` reports file i's
    // bytes taken so far, 0 as it starts, and false cancels: then what is
    // under way is dropped and send_files returns false. `placed(i)` is
    // called once file i stands in place. A failure is an upload_failure.
    virtual bool send_files(const std::vector<outgoing_file>& files,
                            const std::function<bool(std::size_t, std::uint64_t)>& sent,
                            const std::function<void(std::size_t)>& placed);
    // The files (not the folders) in `folder`: "" for the shop's folder,
    // else ending in "/"; nullopt when there is no such folder.
    virtual std::optional<std::vector<remote_file>> list(const std::string& folder) = 0;
    // Begins listing each of `folders`; listed() gives the listings. A server
    // that can list while files go lists on the way (a failure then comes
    // from listed()); here each folder is listed at once. A failure is a
    // listing_failure.
    virtual void start_listing(const std::vector<std::string>& folders);
    virtual server_listing listed();

private:
    server_listing listed_;
};

} // namespace korvana
