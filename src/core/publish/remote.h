#pragma once
// The server a shop is published to, as the publish run sees it. Paths are
// below the shop's folder on the server, "/" between the parts. Every failure
// is an `error` whose message is the server's (or the connection's) own.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace korvana {

class remote {
public:
    virtual ~remote() = default;
    // Writes `bytes` as the file `path`, making missing folders. `sent` gets
    // the bytes sent so far; when it returns false the upload stops and
    // upload returns false (what arrived of the file may stay).
    virtual bool upload(const std::string& path, std::string_view bytes,
                        const std::function<bool(std::uint64_t)>& sent) = 0;
    // Puts the file `from` in the place of `to` in the same folder, replacing
    // the file there.
    virtual void replace(const std::string& from, const std::string& to) = 0;
    virtual void remove(const std::string& path) = 0;
};

} // namespace korvana
