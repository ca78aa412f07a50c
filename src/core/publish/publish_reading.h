#pragma once
// What a publish starts from, read at once: the manifest of the last publish
// to the target and the shop's files with their hashes.

#include "publish/hash_cache.h"
#include "publish/publish_manifest.h"

#include <string>

namespace korvana {

struct publish_reading {
    publish_manifest manifest; // of the target
    cached_shop_files shop;
};

// The manifest and the hash cache in the program folder (both folders end
// with a separator); `read_all`: the manifest counts as empty and every
// file is read, as for a new server.
publish_reading read_for_publish(const std::string& shop_root, const std::string& program_dir,
                                 const std::string& target, bool read_all);

} // namespace korvana
