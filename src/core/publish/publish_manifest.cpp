#include "publish/publish_manifest.h"

#include "store/error.h"
#include "store/files.h"

#include <charconv>

namespace korvana {
namespace {

constexpr std::string_view target_prefix = "Ziel: ";

// "<path>\t<size>\t<sha256>"; read from the right, so a path may hold a tab.
bool read_entry(std::string_view line, publish_manifest& manifest) {
    const std::size_t last = line.rfind('\t');
    if (last == std::string_view::npos || last == 0)
        return false;
    const std::size_t middle = line.rfind('\t', last - 1);
    if (middle == std::string_view::npos || middle == 0)
        return false;
    const std::string_view size_text = line.substr(middle + 1, last - middle - 1);
    const std::string_view hash = line.substr(last + 1);
    published_file file;
    const auto [end, ec] =
        std::from_chars(size_text.data(), size_text.data() + size_text.size(), file.size);
    if (ec != std::errc() || end != size_text.data() + size_text.size() || hash.size() != 64)
        return false;
    file.sha256 = std::string(hash);
    manifest.files[std::string(line.substr(0, middle))] = file;
    return true;
}

} // namespace

std::string publish_target(std::string_view user, std::string_view host, int port,
                           std::string_view folder) {
    return std::string(user) + "@" + std::string(host) + ":" + std::to_string(port) + "/" +
           std::string(folder);
}

publish_manifest read_publish_manifest(const std::string& path, const std::string& target) {
    publish_manifest manifest{target, {}};
    if (!file_exists(path))
        return manifest;
    std::string text;
    try {
        text = read_file(path);
    } catch (const error&) {
        return manifest;
    }
    std::size_t at = 0;
    bool first = true;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        const std::size_t stop = end == std::string::npos ? text.size() : end;
        std::string_view line(text.data() + at, stop - at);
        at = stop + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (first) {
            first = false;
            if (line.substr(0, target_prefix.size()) != target_prefix ||
                line.substr(target_prefix.size()) != target)
                return manifest;
            continue;
        }
        read_entry(line, manifest);
    }
    return manifest;
}

std::string manifest_text(const publish_manifest& manifest) {
    std::string text = std::string(target_prefix) + manifest.target + "\r\n";
    for (const auto& [path, file] : manifest.files)
        text += path + "\t" + std::to_string(file.size) + "\t" + file.sha256 + "\r\n";
    return text;
}

void save_publish_manifest(const std::string& path, const publish_manifest& manifest) {
    save_file(path, manifest_text(manifest));
}

} // namespace korvana
