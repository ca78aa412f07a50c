#pragma once
// What the listings of the server's folders say before a publish: the files
// the manifest counts as in place that are missing there or have another
// size (lost on the server, sent again), the temporary files of ours an
// earlier cut left there (but those of the files the run sends, which their
// uploads replace), and the pictures to remove that are gone already.

#include "publish/publish_manifest.h"
#include "publish/remote.h"
#include "publish/shop_files.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace korvana {

// The temporary name a file is uploaded under, beside it (temp_file_name).
std::string upload_name_of(const std::string& path);

// The folders the files and the pictures to remove lie in, each once: "" for the shop's folder,
// else ending in "/".
std::vector<std::string> folders_of(const std::vector<std::string>& removals,
                                    const std::vector<shop_file>& shop);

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
