#include "publish/server_check.h"

#include "store/files.h"

#include <functional>
#include <map>
#include <set>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace korvana {
namespace {

std::string_view folder_part(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
}

// The sizes of the files on the server by their paths below the shop's
// folder; it views the listing.
class server_sizes {
public:
    explicit server_sizes(const server_listing& listing) {
        for (const auto& [folder, files] : listing) {
            if (!files)
                continue;
            auto& names = by_folder_[folder];
            names.reserve(files->size());
            for (const remote_file& file : *files)
                names.emplace(file.name, file.size);
        }
    }
    const std::uint64_t* find(std::string_view path) const {
        const std::string_view folder = folder_part(path);
        const auto names = by_folder_.find(folder);
        if (names == by_folder_.end())
            return nullptr;
        const auto file = names->second.find(path.substr(folder.size()));
        return file == names->second.end() ? nullptr : &file->second;
    }

private:
    std::map<std::string_view, std::unordered_map<std::string_view, std::uint64_t>, std::less<>>
        by_folder_;
};

} // namespace

std::string upload_name_of(const std::string& path) {
    const std::string_view folder = folder_part(path);
    return std::string(folder) + temp_file_name(std::string_view(path).substr(folder.size()));
}

std::vector<std::string> folders_of(const std::vector<std::string>& removals,
                                    const std::vector<shop_file>& shop) {
    std::vector<std::string> folders;
    std::set<std::string, std::less<>> seen;
    const auto add = [&](std::string_view path) {
        const std::string_view folder = folder_part(path);
        if (!folders.empty() && folders.back() == folder)
            return;
        if (seen.find(folder) == seen.end()) {
            seen.emplace(folder);
            folders.emplace_back(folder);
        }
    };
    for (const std::string& path : removals)
        add(path);
    for (const shop_file& file : shop)
        add(file.path);
    return folders;
}

server_findings check_listing(const server_listing& listing, const std::vector<shop_file>& shop,
                              const std::vector<shop_file>& uploads,
                              const std::vector<std::string>& removals,
                              const publish_manifest& manifest) {
    server_findings findings;
    const server_sizes there(listing);
    std::unordered_set<std::string_view> sent;
    for (const shop_file& file : uploads)
        sent.insert(file.path);
    // The shop's files come by path, as the manifest's do: one pass over both.
    auto known = manifest.files.begin();
    const std::string* last = nullptr;
    for (const shop_file& file : shop) {
        if (last && file.path < *last)
            known = manifest.files.begin();
        last = &file.path;
        while (known != manifest.files.end() && known->first < file.path)
            ++known;
        if (sent.count(file.path))
            continue;
        const std::uint64_t* size = there.find(file.path);
        if (known == manifest.files.end() || known->first != file.path || !size ||
            *size != known->second.size)
            findings.lost.push_back(file);
    }
    // The temporary files of the files this run sends may be its own, under
    // way while the folder is listed; their uploads replace them anyway.
    std::unordered_set<std::string> sending;
    for (const shop_file& file : uploads)
        sending.insert(upload_name_of(file.path));
    for (const shop_file& file : findings.lost)
        sending.insert(upload_name_of(file.path));
    for (const auto& [folder, files] : listing)
        if (files)
            for (const remote_file& file : *files)
                if (is_temp_file_name(file.name) && !sending.count(folder + file.name))
                    findings.leftovers.push_back(folder + file.name);
    for (const std::string& path : removals)
        if (!there.find(path))
            findings.gone.push_back(path);
    return findings;
}

} // namespace korvana
