/*
 * Wraps memo lines in a fixed page template, saves the page together with its working copy, and
 * cuts a page back down to its body. extract_page_body is the counterpart of text_page_lines: it
 * finds the body by the <body> and <div> lines that the template puts around it, so a change to
 * the template must keep those two line beginnings. save_shop_text sends the welcome text to its
 * own save and the pages to write_text_page.
 */
#include "shop/text_pages.h"

#include "shop/script_files.h"
#include "store/files.h"
#include "store/save_batch.h"

#include <cstddef>

namespace korvana {

namespace {

constexpr std::string_view spacer_line = "\r";
constexpr std::array<std::string_view, 3> lines_before_title{
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">",
    "<html>",
    "<head>",
};
constexpr std::array<std::string_view, 4> lines_after_title{
    "<meta http-equiv=\"content-type\" content=\"text/html; charset=iso-8859-1\">",
    "<link type=\"text/css\" rel=\"stylesheet\" href=\"engine/css/tellar.css\">",
    "</head>",
    "<body>",
};
// The literals are split after \xDF because a hex escape takes in every hex digit that follows,
// and the "e" of "en" is one. The first of these lines must begin with <div>, the mark for the end
// of the body.
constexpr std::array<std::string_view, 3> closing_lines{
    "<div>[ <a href=\"javascript:self.close()\" title=\"Fenster schlie\xDF"
    "en\">",
    "Fenster schlie\xDF"
    "en</a> ]</div><br></body>",
    "</html>",
};
constexpr std::string_view body_tag = "<body>";
constexpr std::string_view div_tag = "<div>";

bool begins_with(std::string_view line, std::string_view tag) {
    return line.starts_with(tag);
}

} // namespace

line_list text_page_lines(const text_page& page, const std::vector<std::string>& memo_lines) {
    std::vector<std::string> lines;
    // 14 is the number of template lines: 1 + 3 + 1 + 4 before the text, two spacers and 3 closing
    // lines.
    lines.reserve(memo_lines.size() + 14);
    lines.emplace_back(page.first_line);
    lines.insert(lines.end(), lines_before_title.begin(), lines_before_title.end());
    lines.emplace_back(page.title_line);
    lines.insert(lines.end(), lines_after_title.begin(), lines_after_title.end());
    lines.emplace_back(spacer_line);
    lines.insert(lines.end(), memo_lines.begin(), memo_lines.end());
    lines.emplace_back(spacer_line);
    lines.insert(lines.end(), closing_lines.begin(), closing_lines.end());
    return line_list(std::move(lines));
}

std::string shop_root(const std::string& data_dir) {
    return parent_folder(data_dir);
}

void write_text_page(const text_page& page, const std::string& data_dir,
                     const std::string& program_dir, const std::vector<std::string>& memo_lines) {
    save_batch batch(places_of_shop(data_dir, program_dir), "Text");
    batch.write_lines(shop_root(data_dir) + std::string(page.shop_file),
                      text_page_lines(page, memo_lines));
    batch.write_lines(program_dir + std::string(page.working_copy), line_list(memo_lines));
    batch.publish();
}

void save_shop_text(shop_text text, const std::string& data_dir, const std::string& program_dir,
                    const std::vector<std::string>& memo_lines) {
    if (text == shop_text::welcome)
        save_welcome_text(data_dir, program_dir, memo_lines);
    else
        write_text_page(text_page_of(text), data_dir, program_dir, memo_lines);
}

void extract_page_body(line_list& lines, const std::string& file) {
    const auto& all = lines.lines();
    std::size_t first = 0;
    while (first < all.size() && !begins_with(all[first], body_tag))
        ++first;
    if (first == all.size())
        throw file_shape_error(file, "Es fehlt eine Zeile, die mit <body> beginnt.");
    while (first < all.size() && begins_with(all[first], body_tag))
        ++first;

    std::size_t end = all.size();
    // Searches from the end, so <div> lines within the text do not cut it short: in "<body>", "a",
    // "<div>x", "b", "<div>[", "</html>" the search stops at "<div>[" and the body is "a",
    // "<div>x", "b".
    while (end > first && !begins_with(all[end - 1], div_tag))
        --end;
    if (end == first)
        throw file_shape_error(file, "Nach <body> fehlt eine Zeile, die mit <div> beginnt.");
    // Drops only an unbroken run of <div> lines. A text that itself ends in such a line keeps it,
    // because the template's spacer line stands in between.
    while (end > first && begins_with(all[end - 1], div_tag))
        --end;

    while (first < end && all[first].empty())
        ++first;
    while (end > first && all[end - 1].empty())
        --end;
    // The body is copied into a new vector before the assignment replaces the list that `all` was
    // taken from. Both errors are thrown earlier, so a failure leaves `lines` untouched.
    lines = line_list(std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(first),
                                               all.begin() + static_cast<std::ptrdiff_t>(end)));
}

} // namespace korvana
