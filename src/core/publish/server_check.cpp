#include "publish/server_check.h"

#include "store/files.h"

#include <set>

namespace korvana {
namespace {

std::string folder_part(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The size of the file on the server; nullopt when it is not there.
std::optional<std::uint64_t> size_on_server(const server_listing& listing,
                                            const std::string& path) {
    const auto folder = listing.find(folder_part(path));
    if (folder == listing.end() || !folder->second)
        return std::nullopt;
    const std::string name = path.substr(folder->first.size());
    for (const remote_file& file : *folder->second)
        if (file.name == name)
            return file.size;
    return std::nullopt;
}

} // namespace

std::vector<std::string> folders_of(const std::vector<std::string>& paths) {
    std::vector<std::string> folders;
    std::set<std::string> seen;
    for (const std::string& path : paths)
        if (std::string folder = folder_part(path); seen.insert(folder).second)
            folders.push_back(std::move(folder));
    return folders;
}

server_findings check_listing(const server_listing& listing, const std::vector<shop_file>& shop,
                              const std::vector<shop_file>& uploads,
                              const std::vector<std::string>& removals,
                              const publish_manifest& manifest) {
    server_findings findings;
    std::set<std::string> sent;
    for (const shop_file& file : uploads)
        sent.insert(file.path);
    for (const shop_file& file : shop) {
        if (sent.count(file.path))
            continue;
        const auto known = manifest.files.find(file.path);
        const std::optional<std::uint64_t> size = size_on_server(listing, file.path);
        if (known == manifest.files.end() || size != known->second.size)
            findings.lost.push_back(file);
    }
    for (const auto& [folder, files] : listing)
        if (files)
            for (const remote_file& file : *files)
                if (is_temp_file_name(file.name))
                    findings.leftovers.push_back(folder + file.name);
    for (const std::string& path : removals)
        if (!size_on_server(listing, path))
            findings.gone.push_back(path);
    return findings;
}

} // namespace korvana
