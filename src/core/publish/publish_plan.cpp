#include "publish/publish_plan.h"

#include "store/files.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <unordered_set>

namespace korvana {
namespace {

bool ends_with_nocase(std::string_view text, std::string_view suffix) {
    if (text.size() < suffix.size())
        return false;
    const std::string_view end = text.substr(text.size() - suffix.size());
    return std::equal(end.begin(), end.end(), suffix.begin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == b;
    });
}

bool is_picture_in(std::string_view path, std::string_view folder) {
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
    publish_plan plan;
    std::unordered_set<std::string_view> present;
    present.reserve(shop.size());
    for (const shop_file& file : shop) {
        present.insert(file.path);
        const auto known = last.files.find(file.path);
        if (known == last.files.end() || known->second != published_file{file.size, file.sha256})
            plan.uploads.push_back(file);
    }
    std::stable_sort(plan.uploads.begin(), plan.uploads.end(),
                     [](const shop_file& a, const shop_file& b) {
                         return publish_order_of(a.path) < publish_order_of(b.path);
                     });
    for (const auto& entry : last.files)
        if (is_picture_in(entry.first, picture_folder) && !present.count(entry.first))
            plan.removable_pictures.push_back(entry.first);
    return plan;
}

std::string picture_folder_of(const std::string& data_dir) {
    std::string folder = data_dir;
    while (!folder.empty() && ends_with_separator(folder))
        folder.pop_back();
    return folder.substr(folder_of(folder).size()) + "/img/";
}

} // namespace korvana
