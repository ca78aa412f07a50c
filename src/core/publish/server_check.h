#pragma once
// What the listings of the server's folders say before a publish: the files
// the manifest counts as in place that are missing there or have another
// size (lost on the server, sent again), the temporary files of ours an
// earlier cut left there, and the pictures to remove that are gone already.

#include "publish/publish_manifest.h"
#include "publish/remote.h"
#include "publish/shop_files.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace korvana {

// A folder's files on the server, by the folder ("" or ending in "/");
// nullopt for a folder that is not there.
using server_listing = std::map<std::string, std::optional<std::vector<remote_file>>>;

// The folders the files lie in, each once: "" for the shop's folder, else
// ending in "/".
std::vector<std::string> folders_of(const std::vector<std::string>& paths);

struct server_findings {
    std::vector<shop_file> lost;        // in the shop's order
    std::vector<std::string> leftovers; // of the temp_file_name form
    std::vector<std::string> gone;      // of the removals
};

// `shop`: every file of the shop; `uploads`: those sent anyway (never lost).
server_findings check_listing(const server_listing& listing, const std::vector<shop_file>& shop,
                              const std::vector<shop_file>& uploads,
                              const std::vector<std::string>& removals,
                              const publish_manifest& manifest);

} // namespace korvana
