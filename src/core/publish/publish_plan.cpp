/*
 * Compares the shop's files with the last manifest to find what to upload and which pictures may
 * be removed. make_publish_plan walks both in path order, with a position in the manifest that
 * moves only forward. The uploads are gathered in the shop's own order and then grouped by
 * publish_order_of.
 */
#include "publish/publish_plan.h"

#include "store/files.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <vector>

namespace korvana {
namespace {

bool ends_with_nocase(std::string_view text, std::string_view suffix) {
    if (text.size() < suffix.size())
        return false;
    const std::string_view end = text.substr(text.size() - suffix.size());
    return std::equal(end.begin(), end.end(), suffix.begin(), [](char a, char b) {
        // Only `a`, from the text, is lowered, so the suffix must be given in lower case.
        return std::tolower(static_cast<unsigned char>(a)) == b;
    });
}

bool is_picture_in(std::string_view path, std::string_view folder) {
    // With the folder "data/img/", "data/img/a.jpg" passes and "data/img/old/a.jpg" does not, for
    // its further "/".
    return path.size() > folder.size() && path.substr(0, folder.size()) == folder &&
           path.find('/', folder.size()) == std::string_view::npos &&
           ends_with_nocase(path, ".jpg");
}

} // namespace

int publish_order_of(std::string_view path) {
    if (ends_with_nocase(path, ".html") || ends_with_nocase(path, ".htm"))
        return 2;
    if (ends_with_nocase(path, ".js"))
        return 1;
    return 0;
}

publish_plan make_publish_plan(const std::vector<shop_file>& shop, const publish_manifest& last,
                               std::string_view picture_folder) {
    // The shop's files by path (as read_shop_files gives them) beside the
    // manifest's, in one pass over both.
    std::vector<const shop_file*> by_path;
    by_path.reserve(shop.size());
    for (const shop_file& file : shop)
        by_path.push_back(&file);
    const auto path_less = [](const shop_file* a, const shop_file* b) { return a->path < b->path; };
    // The pass below needs the order of the manifest's map; unsorted, files would be missed and
    // their pictures taken for gone.
    if (!std::is_sorted(by_path.begin(), by_path.end(), path_less))
        std::stable_sort(by_path.begin(), by_path.end(), path_less);
    publish_plan plan;
    // By position in `shop`. A file the manifest does not list is never compared and stays true,
    // so it is uploaded.
    std::vector<bool> changed(shop.size(), true);
    auto known = last.files.begin();
    const auto pass_gone_up_to = [&](const std::string* path) {
        // With a, b, d in the manifest and b, d in the shop, the call for b passes a as gone. A
        // null path passes all that is left.
        for (; known != last.files.end() && (!path || known->first < *path); ++known)
            if (is_picture_in(known->first, picture_folder))
                plan.removable_pictures.push_back(known->first);
    };
    for (const shop_file* file : by_path) {
        pass_gone_up_to(&file->path);
        if (known != last.files.end() && known->first == file->path) {
            changed[static_cast<std::size_t>(file - shop.data())] =
                known->second.size != file->size || known->second.sha256 != file->sha256;
            ++known;
        }
    }
    pass_gone_up_to(nullptr);
    for (std::size_t i = 0; i < shop.size(); ++i)
        if (changed[i])
            plan.uploads.push_back(shop[i]);
    // Stable, so files of one group keep the shop's order.
    std::stable_sort(plan.uploads.begin(), plan.uploads.end(),
                     [](const shop_file& a, const shop_file& b) {
                         return publish_order_of(a.path) < publish_order_of(b.path);
                     });
    return plan;
}

std::string picture_folder_of(const std::string& data_dir) {
    std::string folder = data_dir;
    while (!folder.empty() && ends_with_separator(folder))
        folder.pop_back();
    return folder.substr(folder_of(folder).size()) + "/img/";
}

} // namespace korvana
