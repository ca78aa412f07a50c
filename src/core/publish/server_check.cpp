#include "publish/server_check.h"

#include "store/files.h"

#include <set>
#include <unordered_map>

namespace korvana {
namespace {

std::string folder_part(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The files on the server by their paths below the shop's folder.
std::unordered_map<std::string, std::uint64_t> sizes_on_server(const server_listing& listing) {
    std::unordered_map<std::string, std::uint64_t> sizes;
    for (const auto& [folder, files] : listing)
        if (files)
            for (const remote_file& file : *files)
                sizes.emplace(folder + file.name, file.size);
    return sizes;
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
    const std::unordered_map<std::string, std::uint64_t> there = sizes_on_server(listing);
    std::set<std::string> sent;
    for (const shop_file& file : uploads)
        sent.insert(file.path);
    for (const shop_file& file : shop) {
        if (sent.count(file.path))
            continue;
        const auto known = manifest.files.find(file.path);
        const auto size = there.find(file.path);
        if (known == manifest.files.end() || size == there.end() ||
            size->second != known->second.size)
            findings.lost.push_back(file);
    }
    for (const auto& [folder, files] : listing)
        if (files)
            for (const remote_file& file : *files)
                if (is_temp_file_name(file.name))
                    findings.leftovers.push_back(folder + file.name);
    for (const std::string& path : removals)
        if (!there.count(path))
            findings.gone.push_back(path);
    return findings;
}

} // namespace korvana
