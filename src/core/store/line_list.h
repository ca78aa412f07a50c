#pragma once
// The line list: an ordered list of 8-bit text lines and its file form, every
// line followed by CR LF.
//
// A loaded list keeps the file's bytes in one shared buffer and its lines as
// views into it; a line put, added or inserted later is kept on its own. A
// copy shares the buffer and copies only those lines; a copy of a list
// without such lines shares its views too, until one of the two changes.

#include "store/file_bytes.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace korvana {

struct nul_cut;

class line_list {
public:
    line_list() = default;
    // The lines, kept together in one buffer.
    explicit line_list(std::vector<std::string> lines);
    // The lines of file bytes, as split_lines gives them, viewed in place.
    static line_list of_bytes(std::string bytes);
    // The same; with `cut`, also where a NUL cut the lines (find_nul_cut).
    static line_list of_bytes(file_bytes bytes, std::optional<nul_cut>* cut = nullptr);

    line_list(const line_list& other);
    line_list& operator=(const line_list& other);
    line_list(line_list&&) noexcept = default;
    line_list& operator=(line_list&&) noexcept = default;
    ~line_list() = default;

    int count() const { return static_cast<int>(lines().size()); }
    // get, put and erase raise the index error unless 0 <= i < count; insert
    // unless 0 <= i <= count. A view of a line stays valid until that line is
    // put or erased, or the list is loaded, cleared, assigned or destroyed.
    std::string_view get(int i) const;
    void put(int i, std::string text);
    int add(std::string text); // gives the new line's index
    void insert(int i, std::string text);
    void erase(int i);
    // Exchanges lines i and j; the index error, with nothing changed, unless
    // both are inside the list.
    void swap_lines(int i, int j);
    void clear();
    // Removes every line for which pred(line) holds, keeping the others' order.
    template <class predicate> void erase_if(predicate pred);

    // Replaces the whole content by the lines of the file; on failure
    // (file_open_error) the list keeps its content.
    void load_lines(const std::string& path);
    // Writes the list as a line list file through the atomic save.
    void save_lines(const std::string& path) const;

    // Every line, in order (the views of get).
    const std::vector<std::string_view>& lines() const;

    friend bool operator==(const line_list& a, const line_list& b);

private:
    void check_index(int i) const;
    // The views to change, no longer shared with a copy.
    std::vector<std::string_view>& own_views();
    // A line of its own for the text, kept until released.
    std::string_view keep(std::string text);
    // Frees a line of its own; a view into the buffer stays as it is.
    void release(std::string_view line);

    // The file or packed lines, unchanged, and what keeps them.
    std::string_view bytes_;
    std::shared_ptr<const void> owner_;
    std::shared_ptr<std::vector<std::string_view>> lines_; // null: no lines
    // The lines of their own, by the address of their first byte.
    std::unordered_map<const char*, std::unique_ptr<std::string>> own_;
};

template <class predicate> void line_list::erase_if(predicate pred) {
    const auto& all = lines();
    const auto first =
        static_cast<std::size_t>(std::find_if(all.begin(), all.end(), pred) - all.begin());
    if (first == all.size())
        return;
    auto& views = own_views();
    auto kept = views.begin() + static_cast<std::ptrdiff_t>(first);
    for (auto line = kept; line != views.end(); ++line) {
        if (pred(*line))
            release(*line);
        else
            *kept++ = *line;
    }
    views.erase(kept, views.end());
}

// The lines of file bytes: CR LF, a lone CR and a lone LF each end a line;
// a break at the very end adds no empty line; everything from the first NUL
// on is ignored.
std::vector<std::string> split_lines(std::string_view bytes);
// The same split with NUL as an ordinary byte.
std::vector<std::string> split_line_breaks(std::string_view bytes);
// The lines of split_lines as views of the bytes, split in parts of at least
// `least` bytes at once (as a loaded list splits them); `nul` tells whether a
// NUL cut them.
std::vector<std::string_view> split_views_in_parts(std::string_view bytes, std::size_t least,
                                                   bool& nul);

// Where the first NUL of file bytes cut their lines: the line that holds it
// (from 1, as split_line_breaks counts) and how many lines follow that line,
// all left out by split_lines.
struct nul_cut {
    std::size_t line;
    std::size_t following;
};
std::optional<nul_cut> find_nul_cut(std::string_view bytes);

// The file form: every line followed by CR LF.
std::string join_lines(const std::vector<std::string>& lines);
std::string join_lines(const line_list& lines);

} // namespace korvana
