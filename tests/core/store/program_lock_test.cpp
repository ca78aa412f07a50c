// One running program per program folder.

#include "store/program_lock.h"

#include "file_helpers.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cstdio>

#ifdef _WIN32
#include <windows.h>
#endif

namespace korvana::test {
namespace {

// What another program finds while this one holds the folder, and once it
// has let go.
lock_result other_program_takes(const std::string& folder) {
#ifdef _WIN32
    // The lock is the file opened shared with nobody: another open fails.
    const std::wstring path = native_path(folder + program_lock_name).wstring();
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return lock_result::held;
    CloseHandle(file);
    return lock_result::taken;
#else
    const pid_t child = ::fork();
    if (child == 0) {
        release_program_lock(); // its copy of this program's handle; the lock stays
        ::_exit(static_cast<int>(take_program_lock(folder)));
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return static_cast<lock_result>(WEXITSTATUS(status));
#endif
}

TEST(program_lock, a_second_program_finds_the_folder_held_until_the_first_lets_go) {
    temp_folder program;
    ASSERT_EQ(take_program_lock(program.path()), lock_result::taken);
    EXPECT_EQ(take_program_lock(program.path()), lock_result::taken); // the same program
    EXPECT_EQ(other_program_takes(program.path()), lock_result::held);
    release_program_lock();
    EXPECT_EQ(other_program_takes(program.path()), lock_result::taken);
}

// The running program of one folder must not answer a start on another.
TEST(program_lock, each_folder_has_its_own_instance_name) {
    const std::string name = program_instance_name("/home/anna/Korvana/");
    EXPECT_EQ(program_instance_name("/home/anna/Korvana/"), name);
    EXPECT_NE(program_instance_name("/home/anna/Korvana2/"), name);
    EXPECT_NE(program_instance_name("/home/bernd/Korvana/"), name);
}

} // namespace
} // namespace korvana::test
