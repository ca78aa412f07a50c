#pragma once
// The publish manifest, veroeffentlicht.txt in the program folder: for each
// file of the shop that was uploaded whole, its path below the shop root, its
// size and the SHA-256 of the bytes uploaded, and on the first line the
// server and folder they went to. A publish sends only files that differ.
// While a publish runs, each file put in place or removed is appended to a
// journal beside the manifest, and the manifest is written once at the end;
// reading the manifest applies a journal a stopped publish left.

#include "store/files.h"

#include <cstdint>
#include <map>
#include <memory>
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
// target or cannot be read; lines not of the form are passed over. The
// journal's complete lines are applied when it is of the same target.
publish_manifest read_publish_manifest(const std::string& path, const std::string& target);
std::string manifest_text(const publish_manifest& manifest);
// Through the atomic save; a journal beside it is removed after.
void save_publish_manifest(const std::string& path, const publish_manifest& manifest);

// The journal of the manifest at `manifest_path`: its name and ".journal".
std::string manifest_journal_path(const std::string& manifest_path);

// Records a publish's steps as they happen, keeping `manifest` in step.
class manifest_journal {
public:
    // Saves `manifest` as the run's start where a journal was left (so it
    // is folded in) and begins a new journal of its target.
    manifest_journal(std::string manifest_path, publish_manifest& manifest);
    void sent(const std::string& path, const published_file& file);
    void removed(const std::string& path);
    const publish_manifest& manifest() const { return manifest_; }
    // Saves the manifest once, and the journal goes.
    void finish();

private:
    std::string manifest_path_;
    publish_manifest& manifest_;
    std::unique_ptr<appending_file> journal_;
};

} // namespace korvana
