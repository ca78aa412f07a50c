#include "temp_folder.h"

#include <random>
#include <stdexcept>

namespace korvana::test {

namespace {

// A new folder below the system's temporary folder with a random name; the
// creation itself tells whether the name was free (mkdtemp is POSIX only).
std::filesystem::path make_unique_folder() {
    static std::mt19937_64 random{std::random_device{}()};
    const auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto name = "korvana-test-" + std::to_string(random() % 1000000000000ULL);
        if (std::filesystem::create_directory(base / name))
            return base / name;
    }
    throw std::runtime_error("no free name for a temporary folder in " + base.string());
}

} // namespace

temp_folder::temp_folder() {
    path_ = make_unique_folder().string() + "/";
}

temp_folder::~temp_folder() {
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

} // namespace korvana::test
