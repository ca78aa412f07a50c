#pragma once
// The publish manifest, veroeffentlicht.txt in the program folder: for each
// file of the shop that was uploaded whole, its path below the shop root, its
// size and the SHA-256 of the bytes uploaded, and on the first line the
// server and folder they went to. A publish sends only files that differ.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace korvana {

struct published_file {
    std::uint64_t size = 0;
    std::string sha256; // lower-case hex
    bool operator==(const published_file&) const = default;
};

struct publish_manifest {
    // "user@host:port/folder": a manifest of another target counts as empty,
    // so a new server gets every file.
    std::string target;
    std::map<std::string, published_file> files; // by path, "/" between parts
};

// "user@host:port/folder".
std::string publish_target(std::string_view user, std::string_view host, int port,
                           std::string_view folder);

// The manifest of `target`: empty when the file is missing, belongs to another
// target or cannot be read; lines not of the form are passed over.
publish_manifest read_publish_manifest(const std::string& path, const std::string& target);
std::string manifest_text(const publish_manifest& manifest);
// Through the atomic save.
void save_publish_manifest(const std::string& path, const publish_manifest& manifest);

} // namespace korvana
