#pragma once
// One publish to a server. The server's folders the shop lies in are listed,
// one listing each, while the files known to have changed go (where the
// server lists beside the uploads): a file the manifest counts as in place
// that is missing there or has another size is sent again in its group, and
// temporary files an earlier cut left there are removed. Each file is
// uploaded under a temporary name in its folder and put in place of the old
// one when it is complete, in the plan's order; then the pictures to remove
// are removed. Each step is recorded in the manifest's journal as it is done,
// so the manifest lists exactly what stands on the server, and a publish that
// stops (cancelled, an error, a lost connection) leaves every file either old
// or new and continues next time.

#include "publish/publish_manifest.h"
#include "publish/remote.h"
#include "publish/shop_files.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace korvana {

struct publish_job {
    std::string shop_root; // with a final separator
    std::string manifest_path;
    std::vector<shop_file> shop;       // every file of the shop
    std::vector<shop_file> uploads;    // those that changed, in order
    std::vector<std::string> removals; // pictures, confirmed by the user
};

struct publish_progress {
    std::size_t file = 0;  // the file being sent or removed, from 1
    std::size_t files = 0; // uploads and removals
    std::string path;
    std::uint64_t done = 0; // bytes of all uploads
    std::uint64_t total = 0;
};
// False cancels the run.
using publish_progress_report = std::function<bool(const publish_progress&)>;

struct publish_outcome {
    std::size_t files = 0; // uploads and removals, with the files lost on the server
    std::size_t lost = 0;  // files sent again because the server had lost them
    std::size_t uploaded = 0;
    std::size_t removed = 0;
    bool cancelled = false;
};

// Errors name the file and the server's message, and how many files are in
// place. `manifest` is brought up to date file by file, and saved.
publish_outcome run_publish(remote& server, const publish_job& job, publish_manifest& manifest,
                            const publish_progress_report& progress);

} // namespace korvana
