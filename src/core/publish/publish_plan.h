#pragma once
// What a publish does: the new and changed files in the order that keeps the
// live shop whole (pictures and other files first, then the scripts that
// refer to them, then the pages), and the pictures that are gone locally and
// may be removed on the server.

#include "publish/publish_manifest.h"
#include "publish/shop_files.h"

#include <string>
#include <string_view>
#include <vector>

namespace korvana {

// 0: pictures, style sheets and every other file; 1: scripts (*.js);
// 2: pages (*.html, *.htm). Letter case of the extension is ignored.
int publish_order_of(std::string_view path);
inline constexpr int max_publish_order = 2;

struct publish_plan {
    std::vector<shop_file> uploads;
    // Pictures (`picture_folder` + *.jpg) the manifest lists and the shop no
    // longer has: the only files a publish may remove on the server.
    std::vector<std::string> removable_pictures;
};

// `picture_folder` is the picture folder below the shop root ("data/img/").
publish_plan make_publish_plan(const std::vector<shop_file>& shop, const publish_manifest& last,
                               std::string_view picture_folder);

// The picture folder below the shop root of a data folder: its last name and
// "/img/" ("data/img/" for ".../shop/data/").
std::string picture_folder_of(const std::string& data_dir);

} // namespace korvana
