#include "store/line_list.h"

#include "store/error.h"
#include "store/files.h"

#include <algorithm>
#include <cstring>

namespace korvana {

void line_list::check_index(int i) const {
    if (i < 0 || i >= count())
        throw index_error(i);
}

const std::string& line_list::get(int i) const {
    check_index(i);
    return lines_[static_cast<std::size_t>(i)];
}

void line_list::put(int i, std::string text) {
    check_index(i);
    lines_[static_cast<std::size_t>(i)] = std::move(text);
}

int line_list::add(std::string text) {
    lines_.push_back(std::move(text));
    return count() - 1;
}

void line_list::erase(int i) {
    check_index(i);
    lines_.erase(lines_.begin() + i);
}

void line_list::load_lines(const std::string& path) {
    lines_ = split_lines(read_file(path));
}

void line_list::save_lines(const std::string& path) const {
    save_file(path, join_lines(lines_));
}

std::vector<std::string> split_lines(std::string_view bytes) {
    return split_line_breaks(bytes.substr(0, bytes.find('\0')));
}

namespace {

// The first `c` in [from, end), or end.
const char* find_byte(const char* from, const char* end, char c) {
    const void* found = std::memchr(from, c, static_cast<std::size_t>(end - from));
    return found ? static_cast<const char*>(found) : end;
}

} // namespace

std::vector<std::string> split_line_breaks(std::string_view bytes) {
    std::vector<std::string> lines;
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    // The next CR and the next LF are each searched again only once passed,
    // so every byte is scanned at most twice, with memchr.
    const char* next_cr = find_byte(p, end, '\r');
    const char* next_lf = find_byte(p, end, '\n');
    while (p < end) {
        if (next_cr < p)
            next_cr = find_byte(p, end, '\r');
        if (next_lf < p)
            next_lf = find_byte(p, end, '\n');
        const char* stop = std::min(next_cr, next_lf);
        lines.emplace_back(p, stop);
        p = stop;
        if (p < end && *p == '\r')
            ++p;
        if (p < end && *p == '\n')
            ++p;
    }
    return lines;
}

std::string join_lines(const std::vector<std::string>& lines) {
    std::size_t size = 0;
    for (const auto& line : lines)
        size += line.size() + 2;
    std::string bytes;
    bytes.reserve(size);
    for (const auto& line : lines) {
        bytes += line;
        bytes += "\r\n";
    }
    return bytes;
}

} // namespace korvana
