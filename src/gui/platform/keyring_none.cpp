// A build without a keyring: the password is asked for at each publish.

#include "platform/qt_platform.h"

namespace korvana {

bool qt_platform::keyring_available() {
    return false;
}

std::optional<std::string> qt_platform::keyring_read(const std::string&) {
    return std::nullopt;
}

bool qt_platform::keyring_write(const std::string&, const std::string&) {
    return false;
}

void qt_platform::keyring_remove(const std::string&) {}

} // namespace korvana
