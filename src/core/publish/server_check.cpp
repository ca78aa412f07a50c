/*
 * Compares what the manifest says is on the server with what its folders hold. folders_of names
 * the folders to list; the listing then goes to check_listing, which makes it searchable by path
 * through server_sizes and sorts its findings into lost files, leftovers and pictures already
 * gone. The lookup tables point into the listing instead of copying it, so it must outlive them
 * unchanged. Nothing here talks to the server or changes the manifest.
 */
#include "publish/server_check.h"

#include "store/files.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string_view>
#include <unordered_set>

namespace korvana {
namespace {

// Keeps the slash, as the listing's keys do: "img/a.jpg" gives "img/", "index.htm" gives "". The
// result views `path`.
std::string_view folder_part(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
}

// The sizes of a folder's files on the server by their names: a table of
// its own, open to probe, that views the listing.
class name_sizes {
public:
    explicit name_sizes(const std::vector<remote_file>& files) {
        // A power of two, so that `& (room - 1)` wraps the index, and at least twice the number of
        // files, so that empty slots remain to end each probe: 20 files get 64 slots.
        std::size_t room = 16;
        while (room < files.size() * 2)
            room *= 2;
        slots_.assign(room, nullptr);
        for (const remote_file& file : files) {
            std::size_t at = std::hash<std::string_view>()(file.name) & (room - 1);
            while (slots_[at] && slots_[at]->name != file.name)
                at = (at + 1) & (room - 1);
            if (!slots_[at]) // a name listed twice: its first size
                slots_[at] = &file;
        }
    }
    const std::uint64_t* find(std::string_view name) const {
        const std::size_t room = slots_.size();
        for (std::size_t at = std::hash<std::string_view>()(name) & (room - 1); slots_[at];
             at = (at + 1) & (room - 1))
            if (slots_[at]->name == name)
                return &slots_[at]->size;
        return nullptr;
    }

private:
    std::vector<const remote_file*> slots_;
};

// The sizes of the files on the server by their paths below the shop's
// folder; it views the listing.
class server_sizes {
public:
    explicit server_sizes(const server_listing& listing) {
        // A folder that is not there gets no table, so find gives nullptr for its files, as for a
        // missing file.
        for (const auto& [folder, files] : listing)
            if (files)
                by_folder_.emplace(folder, name_sizes(*files));
    }
    const std::uint64_t* find(std::string_view path) const {
        const std::string_view folder = folder_part(path);
        // The shop's files come folder by folder, mostly.
        if (!last_ || last_->first != folder) {
            const auto names = by_folder_.find(folder);
            if (names == by_folder_.end())
                return nullptr;
            // Stays valid because map nodes do not move and by_folder_ is not changed after
            // construction. find writes it although const, so one object must not be searched from
            // several threads, and a copy would point into the first.
            last_ = &*names;
        }
        return last_->second.find(path.substr(folder.size()));
    }

private:
    std::map<std::string_view, name_sizes, std::less<>> by_folder_;
    mutable const std::pair<const std::string_view, name_sizes>* last_ = nullptr;
};

} // namespace

std::string upload_name_of(const std::string& path) {
    const std::string_view folder = folder_part(path);
    // The folder stays in front, since replace works within one folder.
    return std::string(folder) + temp_file_name(std::string_view(path).substr(folder.size()));
}

std::vector<std::string> folders_of(const std::vector<std::string>& removals,
                                    const std::vector<shop_file>& shop) {
    std::vector<std::string> folders;
    std::set<std::string, std::less<>> seen;
    const auto add = [&](std::string_view path) {
        const std::string_view folder = folder_part(path);
        // A shortcut for files of one folder in a row; `seen` catches a folder that comes back
        // later.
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
    std::vector<std::string_view> sent;
    for (const shop_file& file : uploads)
        sent.push_back(file.path);
    // The uploads come in the plan's order, not by path, and the pass below needs them sorted.
    std::sort(sent.begin(), sent.end());
    // The shop's files come by path, as the manifest's do: one pass over
    // these and the files sent.
    auto known = manifest.files.begin();
    auto sending = sent.begin();
    const std::string* last = nullptr;
    for (const shop_file& file : shop) {
        // A path lower than the last breaks the order, so both cursors start again: a shop list
        // out of order costs time, not correctness.
        if (last && file.path < *last) {
            known = manifest.files.begin();
            sending = sent.begin();
        }
        last = &file.path;
        while (known != manifest.files.end() && known->first < file.path)
            ++known;
        while (sending != sent.end() && *sending < file.path)
            ++sending;
        if (sending != sent.end() && *sending == file.path)
            continue;
        // Held against the manifest's size, not the local file's: recorded as 500 and listed as
        // 480 is lost. So is a file that is neither in the manifest nor among the uploads.
        const std::uint64_t* size = there.find(file.path);
        if (known == manifest.files.end() || known->first != file.path || !size ||
            *size != known->second.size)
            findings.lost.push_back(file);
    }
    // The temporary files of the files this run sends may be its own, under
    // way while the folder is listed; their uploads replace them anyway.
    std::optional<std::unordered_set<std::string>> sent_temps;
    for (const auto& [folder, files] : listing) {
        if (!files)
            continue;
        for (const remote_file& file : *files) {
            if (!is_temp_file_name(file.name))
                continue;
            // Built only when a temporary name turns up, and not before the loop above is done, as
            // it needs all the lost files.
            if (!sent_temps) {
                sent_temps.emplace();
                for (const shop_file& upload : uploads)
                    sent_temps->insert(upload_name_of(upload.path));
                for (const shop_file& upload : findings.lost)
                    sent_temps->insert(upload_name_of(upload.path));
            }
            // The folder is empty or ends in "/", so the plain join has the form upload_name_of
            // gives.
            if (!sent_temps->count(folder + file.name))
                findings.leftovers.push_back(folder + file.name);
        }
    }
    // A picture whose whole folder is missing counts as gone too.
    for (const std::string& path : removals)
        if (!there.find(path))
            findings.gone.push_back(path);
    return findings;
}

} // namespace korvana
