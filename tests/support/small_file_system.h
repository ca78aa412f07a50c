#pragma once
// A small tmpfs (64 KiB) mounted on a folder of a test, for full-disk cases;
// unmounted at the end. Mounting needs root or CAP_SYS_ADMIN: tests skip
// when it fails.

#include <string>

#ifdef __linux__
#include <sys/mount.h>
#endif

namespace korvana::test {

// Why a full-disk case does not run off Linux: a small volume to fill needs a
// tmpfs, and Windows lets no test mount one without administrator rights.
inline constexpr const char* no_small_file_system =
    "a full disk needs a small Linux tmpfs; Windows offers no small volume without "
    "administrator rights";

class small_file_system {
public:
    explicit small_file_system(const std::string& folder) : folder_(folder) {
#ifdef __linux__
        mounted_ = ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") == 0;
#endif
    }
    ~small_file_system() {
#ifdef __linux__
        if (mounted_)
            ::umount2(folder_.c_str(), MNT_DETACH);
#endif
    }
    small_file_system(const small_file_system&) = delete;
    small_file_system& operator=(const small_file_system&) = delete;
    bool mounted() const {
        return mounted_;
    }

private:
    std::string folder_;
    bool mounted_ = false;
};

} // namespace korvana::test
