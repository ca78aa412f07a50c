#include "store/shop_file_states.h"

#include "store/error.h"
#include "store/files.h"
#include "store/line_list.h"
#include "store/sha256.h"

#include <charconv>
#include <vector>

namespace korvana {
namespace {

constexpr std::string_view first_line = "Korvana-Shopdateien 1";

std::string states_path(const std::string& program_dir) {
    return program_dir + std::string(shop_file_states_name);
}

std::string key_of(std::string_view path) {
    std::string key;
    for (const char c : path) {
        const char d = is_separator(c) ? '/' : c;
        if (!(d == '/' && !key.empty() && key.back() == '/'))
            key += d;
    }
    return key;
}

bool is_hex_digest(std::string_view text) {
    return text.size() == 64 && text.find_first_not_of("0123456789abcdef") == text.npos;
}

// "size digest path"; nothing for a line of another form.
std::optional<std::pair<std::string, file_state>> parse_line(std::string_view line) {
    const std::size_t space = line.find(' ');
    if (space == line.npos || space == 0)
        return std::nullopt;
    file_state state;
    const auto [end, fault] = std::from_chars(line.data(), line.data() + space, state.size);
    if (fault != std::errc() || end != line.data() + space)
        return std::nullopt;
    line.remove_prefix(space + 1);
    if (line.size() < 66 || !is_hex_digest(line.substr(0, 64)) || line[64] != ' ')
        return std::nullopt;
    state.sha256 = std::string(line.substr(0, 64));
    return std::pair{std::string(line.substr(65)), std::move(state)};
}

} // namespace

file_state state_of_bytes(std::string_view bytes) {
    return {bytes.size(), sha256_hex(bytes)};
}

std::optional<file_state> state_of_file(const std::string& path) {
    if (!file_exists(path))
        return std::nullopt;
    try {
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
    if (lines.empty() || lines.front() != first_line)
        return states;
    for (std::size_t i = 1; i < lines.size(); ++i)
        if (auto entry = parse_line(lines[i]))
            states.states_[key_of(entry->first)] = std::move(entry->second);
    return states;
}

std::optional<file_state> shop_file_states::find(const std::string& path) const {
    const auto found = states_.find(key_of(path));
    if (found == states_.end())
        return std::nullopt;
    return found->second;
}

// A path that a line cannot hold stays unknown.
void shop_file_states::remember(const std::string& path, file_state state) {
    if (path.find_first_of(std::string_view("\r\n\0", 3)) != path.npos)
        return;
    states_[key_of(path)] = std::move(state);
}

void shop_file_states::forget(const std::string& path) {
    states_.erase(key_of(path));
}

void shop_file_states::save(const std::string& program_dir) const {
    std::string bytes = std::string(first_line) + "\r\n";
    for (const auto& [path, state] : states_)
        bytes += std::to_string(state.size) + " " + state.sha256 + " " + path + "\r\n";
    save_file(states_path(program_dir), bytes);
}

bool changed_since_known(const shop_file_states& states, const std::string& path) {
    const std::optional<file_state> now = state_of_file(path);
    return now && states.find(path) != now;
}

} // namespace korvana
