/*
 * Gathers the two sides a publish compares, the shop's files and the last manifest, reading them
 * side by side where a thread can be had.
 */
#include "publish/publish_reading.h"

#include "shop/program_files.h"

#include <future>

namespace korvana {

publish_reading read_for_publish(const std::string& shop_root, const std::string& program_dir,
                                 const std::string& target, bool read_all) {
    // The manifest is read while the shop's folders are.
    std::future<publish_manifest> last;
    // With `read_all` the manifest stays empty, so every file counts as new.
    if (!read_all)
        last = std::async(std::launch::async | std::launch::deferred, read_publish_manifest,
                          program_dir + std::string(publish_manifest_name), target);
    publish_reading reading{{target, {}}, {}};
    reading.shop = read_shop_files_cached(shop_root, program_dir,
                                          program_dir + std::string(publish_hashes_name), read_all);
    // get() waits for the reading, or runs it here if it was deferred.
    if (last.valid())
        reading.manifest = last.get();
    return reading;
}

} // namespace korvana
