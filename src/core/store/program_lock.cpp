/*
 * Lets one program at a time hold a folder, through a lock file whose open handle stays in
 * held_lock until release_program_lock or the end of the process. On Windows a second open is
 * refused, elsewhere a second flock.
 */
#include "store/program_lock.h"

#include "store/native_path.h"
#include "store/sha256.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace korvana {
namespace {

#ifdef _WIN32
HANDLE held_lock = INVALID_HANDLE_VALUE;
#else
int held_lock = -1;
#endif

} // namespace

lock_result take_program_lock(const std::string& program_dir) {
    const std::string path = program_dir + program_lock_name;
#ifdef _WIN32
    if (held_lock != INVALID_HANDLE_VALUE)
        return lock_result::taken;
    // Shared with nobody: a second program's open fails until this handle
    // closes, which the system does when the program ends.
    const HANDLE file = CreateFileW(native_path(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_SHARING_VIOLATION ? lock_result::held
                                                         : lock_result::not_taken;
    held_lock = file;
    return lock_result::taken;
#else
    // Opening again would give a separate flock that clashes with our own.
    if (held_lock >= 0)
        return lock_result::taken;
    // O_CLOEXEC keeps the lock from passing to a program started by exec, which would hold it on;
    // O_NOFOLLOW makes a symbolic link in the file's place give not_taken.
    const int file = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (file < 0)
        return lock_result::not_taken;
    if (::flock(file, LOCK_EX | LOCK_NB) != 0) {
        // Read before close, which may change errno.
        const bool held = errno == EWOULDBLOCK;
        ::close(file);
        return held ? lock_result::held : lock_result::not_taken;
    }
    held_lock = file;
    return lock_result::taken;
#endif
}

void release_program_lock() {
#ifdef _WIN32
    if (held_lock != INVALID_HANDLE_VALUE)
        CloseHandle(held_lock);
    held_lock = INVALID_HANDLE_VALUE;
#else
    if (held_lock >= 0)
        ::close(held_lock);
    held_lock = -1;
#endif
}

std::string program_instance_name(const std::string& program_dir) {
    // Sixteen hex digits keep the name short and free of path separators.
    return "korvana-" + sha256_hex(program_dir).substr(0, 16);
}

} // namespace korvana
