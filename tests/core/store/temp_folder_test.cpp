#include "store/native_path.h"

#include "file_helpers.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace korvana::test {
namespace {

namespace fs = std::filesystem;

// A test that leaves read-only files and folders behind still gets its
// folder removed; two folders made at once are distinct.
TEST(temp_folder, is_fresh_and_goes_with_everything_in_it_read_only_too) {
    fs::path left;
    {
        temp_folder temp;
        temp_folder other;
        EXPECT_NE(temp.path(), other.path());
        EXPECT_TRUE(fs::is_empty(native_path(temp.path())));
        left = native_path(temp.path());
        fs::create_directories(native_path(temp.file("sub/deeper")));
        write_bytes(temp.file("sub/deeper/locked.dat"), "x");
        write_bytes(temp.file("locked.dat"), "x");
        for (const char* name : {"sub/deeper/locked.dat", "locked.dat", "sub/deeper", "sub"})
            fs::permissions(native_path(temp.file(name)),
                            fs::perms::owner_read | fs::perms::owner_exec);
    }
    EXPECT_FALSE(fs::exists(left));
}

} // namespace
} // namespace korvana::test
