#pragma once
// The line list: an ordered list of 8-bit text lines and its file form, every
// line followed by CR LF.

#include <string>
#include <string_view>
#include <vector>

namespace korvana {

class line_list {
public:
    line_list() = default;
    explicit line_list(std::vector<std::string> lines) : lines_(std::move(lines)) {}

    int count() const { return static_cast<int>(lines_.size()); }
    // get, put and erase raise the index error unless 0 <= i < count.
    const std::string& get(int i) const;
    void put(int i, std::string text);
    int add(std::string text); // gives the new line's index
    void erase(int i);
    void clear() { lines_.clear(); }

    // Replaces the whole content by the lines of the file; on failure
    // (file_open_error) the list keeps its content.
    void load_lines(const std::string& path);
    // Writes the list as a line list file through the atomic save.
    void save_lines(const std::string& path) const;

    const std::vector<std::string>& lines() const { return lines_; }
    std::vector<std::string>& lines() { return lines_; }

    friend bool operator==(const line_list&, const line_list&) = default;

private:
    void check_index(int i) const;
    std::vector<std::string> lines_;
};

// The lines of file bytes: CR LF, a lone CR and a lone LF each end a line;
// a break at the very end adds no empty line; everything from the first NUL
// on is ignored.
std::vector<std::string> split_lines(std::string_view bytes);
// The same split with NUL as an ordinary byte.
std::vector<std::string> split_line_breaks(std::string_view bytes);

// The file form: every line followed by CR LF.
std::string join_lines(const std::vector<std::string>& lines);

} // namespace korvana
