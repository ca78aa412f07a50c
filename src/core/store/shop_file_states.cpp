/*
 * Holds in memory, for each shop file path, the size, digest and optional stamp that were last
 * known, and keeps them between runs as a text file in the program folder. load parses that file
 * into the map, remember and forget change only the map, and nothing reaches the disk until save
 * or a committed staged file. changed_since_known ties the parts together: it asks for the cheap
 * stamp comparison first and reads and hashes the file only when that does not settle the
 * question.
 */
#include "store/shop_file_states.h"

#include "store/error.h"
#include "store/files.h"
#include "store/line_list.h"
#include "store/sha256.h"

#include <charconv>
#include <vector>

namespace korvana {
namespace {

// load accepts both first lines, while staged writes only this one. A file in the older form
// therefore turns into the newer one at the next save, with "-" for each stamp still unknown.
constexpr std::string_view first_line = "Korvana-Shopdateien 2";
constexpr std::string_view first_line_without_stamps = "Korvana-Shopdateien 1";

std::string states_path(const std::string& program_dir) {
    return program_dir + std::string(shop_file_states_name);
}

// Every access to the map goes through this key, so "a//b" and "a/b" meet in one entry. Case is
// kept: "A/b" and "a/b" stay two entries.
std::string key_of(std::string_view path) {
    std::string key;
    for (const char c : path) {
        const char d = is_separator(c) ? '/' : c;
        if (!(d == '/' && !key.empty() && key.back() == '/'))
            key += d;
    }
    return key;
}

// Upper-case digits are refused because digests are compared as plain strings, and one in upper
// case would never equal the output of sha256_hex.
bool is_hex_digest(std::string_view text) {
    return text.size() == 64 && text.find_first_not_of("0123456789abcdef") == text.npos;
}

struct parsed_line {
    std::string path;
    file_state state;
    std::optional<file_stamp> stamp;
};

// The time field of a line, "-" or a number, and the space after it.
std::optional<std::optional<std::int64_t>> parse_changed(std::string_view& line) {
    const std::size_t space = line.find(' ');
    if (space == line.npos || space == 0 || space + 1 == line.size())
        return std::nullopt;
    const std::string_view field = line.substr(0, space);
    line.remove_prefix(space + 1);
    // Two levels of optional: an empty outer one means a malformed line, while an empty inner one
    // means a well-formed "-".
    if (field == "-")
        return std::optional<std::int64_t>();
    std::int64_t changed = 0;
    const auto [end, fault] = std::from_chars(field.data(), field.data() + field.size(), changed);
    // The number must fill the whole field, so "12a" is refused as well as a value out of range.
    if (fault != std::errc() || end != field.data() + field.size())
        return std::nullopt;
    return std::optional<std::int64_t>(changed);
}

// "size digest [changed ]path"; nothing for a line of another form.
std::optional<parsed_line> parse_line(std::string_view line, bool with_stamp) {
    const std::size_t space = line.find(' ');
    if (space == line.npos || space == 0)
        return std::nullopt;
    file_state state;
    const auto [end, fault] = std::from_chars(line.data(), line.data() + space, state.size);
    if (fault != std::errc() || end != line.data() + space)
        return std::nullopt;
    line.remove_prefix(space + 1);
    // 66 is 64 digits, a space and at least one character of path.
    if (line.size() < 66 || !is_hex_digest(line.substr(0, 64)) || line[64] != ' ')
        return std::nullopt;
    state.sha256 = std::string(line.substr(0, 64));
    line.remove_prefix(65);
    std::optional<file_stamp> stamp;
    if (with_stamp) {
        const auto changed = parse_changed(line);
        if (!changed)
            return std::nullopt;
        if (*changed)
            stamp = file_stamp{state.size, **changed};
    }
    // Whatever is left is the path, which may hold spaces because the fields before it were cut
    // off from the left.
    return parsed_line{std::string(line), std::move(state), stamp};
}

} // namespace

file_state state_of_bytes(std::string_view bytes) {
    return {bytes.size(), sha256_hex(bytes)};
}

std::optional<file_state> state_of_file(const std::string& path) {
    if (!file_exists(path))
        return std::nullopt;
    try {
        // A file that disappears after the check above ends in the catch, like an unreadable one.
        return state_of_bytes(read_file(path));
    } catch (const error&) {
        return std::nullopt;
    }
}

shop_file_states shop_file_states::load(const std::string& program_dir) {
    shop_file_states states;
    std::vector<std::string> lines;
    try {
        lines = split_line_breaks(read_file(states_path(program_dir)));
    } catch (const error&) {
        return states;
    }
    const bool with_stamps = !lines.empty() && lines.front() == first_line;
    if (lines.empty() || (!with_stamps && lines.front() != first_line_without_stamps))
        return states;
    // A line that does not parse is passed over and the rest still count. If two lines give the
    // same key, the later one wins.
    for (std::size_t i = 1; i < lines.size(); ++i)
        if (auto entry = parse_line(lines[i], with_stamps))
            states.states_[key_of(entry->path)] = {std::move(entry->state), entry->stamp};
    return states;
}

std::optional<file_state> shop_file_states::find(const std::string& path) const {
    const auto found = states_.find(key_of(path));
    if (found == states_.end())
        return std::nullopt;
    return found->second.state;
}

// A path that a line cannot hold stays unknown.
void shop_file_states::remember(const std::string& path, file_state state,
                                std::optional<file_stamp> stamp) {
    // A line break would split the entry in two when the file is loaded again. The length 3 is
    // given because the literal contains a zero byte, where the set would otherwise end.
    if (path.find_first_of(std::string_view("\r\n\0", 3)) != path.npos)
        return;
    // A stamp of another size belongs to other bytes. It could not be saved either, since a line
    // has one size for both state and stamp.
    if (stamp && stamp->size != state.size)
        stamp.reset();
    states_[key_of(path)] = {std::move(state), stamp};
}

bool shop_file_states::stamp_unchanged(const std::string& path) const {
    const auto found = states_.find(key_of(path));
    // Without a remembered stamp the answer is false, which sends changed_since_known on to read
    // the file.
    return found != states_.end() && found->second.stamp && stamp_of(path) == found->second.stamp;
}

void shop_file_states::forget(const std::string& path) {
    states_.erase(key_of(path));
}

void shop_file_states::save(const std::string& program_dir) const {
    staged(program_dir).commit();
}

staged_file shop_file_states::staged(const std::string& program_dir) const {
    std::string bytes = std::string(first_line) + "\r\n";
    // The map is ordered by key, so the same states always give the same bytes.
    for (const auto& [path, known] : states_)
        bytes += std::to_string(known.state.size) + " " + known.state.sha256 + " " +
                 (known.stamp ? std::to_string(known.stamp->changed) : std::string("-")) + " " +
                 path + "\r\n";
    return staged_file(states_path(program_dir), bytes);
}

bool changed_since_known(const shop_file_states& states, const std::string& path) {
    if (states.stamp_unchanged(path))
        return false;
    const std::optional<file_state> now = state_of_file(path);
    // For an unknown path find gives an empty optional, which differs from any present state, so
    // the file counts as changed. If the file cannot be read, now is empty and the answer is
    // false.
    return now && states.find(path) != now;
}

} // namespace korvana
