#pragma once
// The SHA-256 of the shop's files as the last publish read them, kept in
// pruefsummen.txt in the program folder, each with the size and time of
// change the file had then: a publish reads again only the files whose size
// or time of change differ (as rsync's quick check does). A missing or
// damaged file, one of another shop folder, or "everything anew" reads every
// file. A file changed within moments of the list's save may have kept its
// time of change (the file system's clock is coarse), so it is not trusted.
//
// Lines: "Ordner: <shop root>", then "<size>\t<changed>\t<sha256>\t<path>".

#include "publish/shop_files.h"

#include <string>
#include <vector>

namespace korvana {

class file_hashes;

// The kept hashes of the shop's files into `hashes`, by their local paths.
void read_hash_cache(const std::string& path, const std::string& shop_root, file_hashes& hashes);
std::string hash_cache_text(const std::string& shop_root, const std::vector<shop_file>& files);
// Through the atomic save; a cache that cannot be saved is only not there.
void save_hash_cache(const std::string& path, const std::string& shop_root,
                     const std::vector<shop_file>& files);

// read_shop_files with the cache at `cache_path` (`read_all`: every file
// read), the cache saved after.
std::vector<shop_file> read_shop_files_cached(const std::string& shop_root,
                                              const std::string& program_dir,
                                              const std::string& cache_path, bool read_all);

} // namespace korvana
