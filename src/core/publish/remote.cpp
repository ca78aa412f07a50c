/*
 * Provides the plain form of the batch calls, one file or folder after another, on top of the
 * upload, replace and list a server class supplies.
 */
#include "publish/remote.h"

#include <utility>

namespace korvana {

bool remote::send_files(const std::vector<outgoing_file>& files,
                        const std::function<bool(std::size_t, std::uint64_t)>& sent,
                        const std::function<void(std::size_t)>& placed) {
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (!sent(i, 0))
            return false;
        try {
            if (!upload(files[i].temp, files[i].read,
                        [&](std::uint64_t bytes) { return sent(i, bytes); }))
                return false;
        } catch (const error& cause) {
            throw upload_failure(i, false, cause);
        }
        try {
            // Reached only when upload returned true, so a partly sent file does not replace the
            // target.
            replace(files[i].temp, files[i].target);
        } catch (const error& cause) {
            throw upload_failure(i, true, cause);
        }
        // Outside both try blocks, so an error from the callback is not reported as an
        // upload_failure.
        placed(i);
    }
    return true;
}

void remote::start_listing(const std::vector<std::string>& folders) {
    listed_.clear();
    for (const std::string& folder : folders) {
        try {
            listed_[folder] = list(folder);
        } catch (const error& cause) {
            throw listing_failure(folder, cause);
        }
    }
}

server_listing remote::listed() {
    // Leaves the member empty: a second call gives no folders.
    return std::exchange(listed_, {});
}

} // namespace korvana
