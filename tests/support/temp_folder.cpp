#include "temp_folder.h"

#include "store/files.h"
#include "store/native_path.h"

#include <random>
#include <stdexcept>
#include <system_error>

namespace korvana::test {
namespace fs = std::filesystem;

namespace {

// A name no other test run is likely to take; create_directory tells when
// one did.
fs::path new_folder_path(std::mt19937_64& random) {
    constexpr char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string name = "korvana-test-";
    for (int i = 0; i < 10; ++i)
        name += digits[random() % (sizeof digits - 1)];
    return fs::temp_directory_path() / name;
}

// The folder and everything below it writable and readable again, each folder
// before it is entered, so that all can be removed (on Windows the read-only
// attribute forbids a removal). Links are left alone, not followed.
void make_writable(const fs::path& folder) {
    std::error_code ec;
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ec);
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code entry_ec;
        const auto type = it->symlink_status(entry_ec).type();
        if (type == fs::file_type::directory)
            make_writable(it->path());
        else if (type != fs::file_type::symlink)
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, entry_ec);
    }
}

} // namespace

temp_folder::temp_folder() {
    std::mt19937_64 random(std::random_device{}());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path folder = new_folder_path(random);
        std::error_code ec;
        if (!fs::create_directory(folder, ec) || ec)
            continue;
        const auto text = path_text(folder);
        if (!text) {
            fs::remove(folder, ec);
            throw std::runtime_error("the temporary folder's name is no valid Unicode");
        }
        path_ = *text + native_separator;
        return;
    }
    throw std::runtime_error("no temporary folder could be created");
}

temp_folder::~temp_folder() {
    const fs::path folder = native_path(path_);
    make_writable(folder);
    std::error_code ec;
    fs::remove_all(folder, ec);
}

} // namespace korvana::test
