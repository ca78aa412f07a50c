#pragma once
// The shop check: runs every rule of check_rules.h over the program's lists
// and texts as they are in memory, the shop folder and, where publishing is
// set up, the publish manifest. It reads, never writes. It may run on a thread
// of its own: it reports how far it got and stops when asked to.

#include "check/check_rules.h"
#include "publish/publish_manifest.h"
#include "shop/text_pages.h"
#include "store/file_digest.h"
#include "store/files.h"
#include "store/line_list.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace korvana {

struct check_input {
    line_list products;                             // record lines
    std::vector<std::string> category_keys;         // the keys of the category list
    std::array<std::string, shop_text_count> texts; // code-page texts, in table order
    std::vector<std::string> waiting_pictures;      // numbers whose picture waits for the save
    std::string data_dir;
    std::int32_t image_width = 0;
    std::int32_t image_height = 0;
    // Set when publishing is set up: the files are compared with it.
    std::optional<publish_manifest> manifest;
    std::string program_dir; // its files are not part of the shop
};

// The steps of a check, for the progress line.
enum class check_step { products, pictures, texts, publishing, done };
// "Produkte", "Bilder", "Texte", "Veröffentlichung".
std::string_view check_step_name(check_step step);

// Shared between the check and the window that shows it.
struct check_progress {
    std::atomic<check_step> step{check_step::products};
    std::atomic<std::size_t> done{0};
    std::atomic<std::size_t> total{0};
    std::atomic<bool> cancel{false};
};

struct check_result {
    std::vector<finding> findings; // sorted
    bool cancelled = false;
};

check_result check_shop(const check_input& input, check_progress& progress, file_hashes& hashes);

// The threads the check reads files on: one a core, at least 2 (reading
// waits on the file system), at most 8.
std::size_t check_threads();

} // namespace korvana
