/*
 * Keeps the record of uploaded files as text and recovers it after a run that broke off. Reading
 * builds a map from the manifest's lines and then replays the journal over it; a run appends its
 * steps to the journal, and saving writes the whole map and removes the journal. Both files open
 * with the target line and share one form of entry line. A manifest_journal is built first, told
 * of the steps as they happen, and finished last.
 */
#include "publish/publish_manifest.h"

#include "store/error.h"
#include "store/files.h"

#include <charconv>
#include <utility>

namespace korvana {
namespace {

constexpr std::string_view target_prefix = "Ziel: ";
// A journal's line for a file removed on the server: its path and this.
constexpr std::string_view removed_mark = "\t-";

// "<path>\t<size>\t<sha256>"; read from the right, so a path may hold a tab.
bool read_entry(std::string_view line, publish_manifest& manifest) {
    // In "img/a.jpg\t1024\t<hash>", `last` is the tab before the hash and `middle` the one before
    // the size; what stands left of `middle` is the path.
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
    // The test of `end` turns away a size such as "12x", of which from_chars would read 12; an
    // empty or overflowing size sets `ec`.
    if (ec != std::errc() || end != size_text.data() + size_text.size() || hash.size() != 64)
        return false;
    file.sha256 = std::string(hash);
    // A manifest's lines come by path: each goes at the end.
    const std::string_view path = line.substr(0, middle);
    // The hint at the end spares the search through the map. A path out of order or there already
    // takes the other branch, where the later line replaces the earlier: a journal's entry so
    // overrides the manifest's.
    if (!manifest.files.empty() && manifest.files.rbegin()->first < path)
        manifest.files.emplace_hint(manifest.files.end(), path, std::move(file));
    else
        manifest.files[std::string(path)] = std::move(file);
    return true;
}

bool is_target_line(std::string_view line, const std::string& target) {
    return line.substr(0, target_prefix.size()) == target_prefix &&
           line.substr(target_prefix.size()) == target;
}

// Calls `take` with each line of `text` (its "\r\n" or "\n" taken off);
// `complete_only` passes over a last line that has no end.
template <typename Take> void for_each_line(std::string_view text, bool complete_only, Take take) {
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        // A run stopped in the middle of an append leaves such a line, and its path or hash may be
        // cut short.
        if (end == std::string_view::npos && complete_only)
            return;
        const std::size_t stop = end == std::string_view::npos ? text.size() : end;
        std::string_view line = text.substr(at, stop - at);
        at = stop + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!take(line))
            return;
    }
}

std::string read_if_there(const std::string& path) {
    if (!file_exists(path))
        return {};
    try {
        return read_file(path);
    } catch (const error&) {
        return {};
    }
}

void apply_journal(const std::string& manifest_path, publish_manifest& manifest) {
    bool first = true;
    for_each_line(read_if_there(manifest_journal_path(manifest_path)), true,
                  [&](std::string_view line) {
                      // The first line decides: a journal of another target returns false here,
                      // which ends the walk before a change is made.
                      if (std::exchange(first, false))
                          return is_target_line(line, manifest.target);
                      // A removal line is not mistaken for an entry: "-" after its last tab is not
                      // 64 characters long, so read_entry refuses it and the path is erased.
                      if (!read_entry(line, manifest) && line.ends_with(removed_mark))
                          manifest.files.erase(
                              std::string(line.substr(0, line.size() - removed_mark.size())));
                      return true;
                  });
}

void append_entry_line(std::string& text, const std::string& path, const published_file& file) {
    // A 64-bit size has at most 20 digits, so it fits and `ec` needs no test.
    char size[24];
    const auto [end, ec] = std::to_chars(size, size + sizeof size, file.size);
    text += path;
    text += '\t';
    text.append(size, end);
    text += '\t';
    text += file.sha256;
    text += "\r\n";
}

std::string entry_line(const std::string& path, const published_file& file) {
    std::string line;
    append_entry_line(line, path, file);
    return line;
}

} // namespace

std::string publish_target(std::string_view user, std::string_view host, int port,
                           std::string_view folder) {
    // Targets are compared as text, so the folders "shop" and "/shop" make two different ones.
    return std::string(user) + "@" + std::string(host) + ":" + std::to_string(port) + "/" +
           std::string(folder);
}

publish_manifest read_publish_manifest(const std::string& path, const std::string& target) {
    publish_manifest manifest{target, {}};
    bool first = true;
    for_each_line(read_if_there(path), false, [&](std::string_view line) {
        if (std::exchange(first, false))
            return is_target_line(line, target);
        read_entry(line, manifest);
        return true;
    });
    // The journal is applied even where the manifest's first line named another target, as it
    // carries a target line of its own.
    apply_journal(path, manifest);
    return manifest;
}

std::string manifest_text(const publish_manifest& manifest) {
    std::string text = std::string(target_prefix) + manifest.target + "\r\n";
    // An estimate to save regrowth: hash, tabs and line end take 68 characters, which leaves 32
    // for path and size. Longer lines just make the text grow.
    text.reserve(text.size() + manifest.files.size() * 100);
    for (const auto& [path, file] : manifest.files)
        append_entry_line(text, path, file);
    return text;
}

void save_publish_manifest(const std::string& path, const publish_manifest& manifest) {
    // The manifest is saved before the journal goes. A stop between the two leaves a journal whose
    // steps the manifest already holds, and applying them again changes nothing.
    save_file(path, manifest_text(manifest));
    if (const std::string journal = manifest_journal_path(path); file_exists(journal))
        remove_file(journal);
}

std::string manifest_journal_path(const std::string& manifest_path) {
    return manifest_path + ".journal";
}

manifest_journal::manifest_journal(std::string manifest_path, publish_manifest& manifest)
    : manifest_path_(std::move(manifest_path)), manifest_(manifest) {
    // A manifest of another target, or none, may stay until the end: the
    // new journal holds the target, and this run's files are all it adds.
    if (file_exists(manifest_journal_path(manifest_path_)))
        save_publish_manifest(manifest_path_, manifest_);
    journal_ = std::make_unique<appending_file>(manifest_journal_path(manifest_path_));
    journal_->append(std::string(target_prefix) + manifest_.target + "\r\n");
}

void manifest_journal::sent(const std::string& path, const published_file& file) {
    // The journal comes first: if the append throws, the manifest does not claim the file.
    journal_->append(entry_line(path, file));
    manifest_.files[path] = file;
}

void manifest_journal::removed(const std::string& path) {
    journal_->append(path + std::string(removed_mark) + "\r\n");
    manifest_.files.erase(path);
}

void manifest_journal::finish() {
    // The journal is let go before the save removes its file, as Windows normally refuses to
    // remove an open one. With journal_ empty, sent() and removed() must not be called after this.
    journal_.reset();
    save_publish_manifest(manifest_path_, manifest_);
}

} // namespace korvana
