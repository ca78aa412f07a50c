/*
 * Turns the text of an FTP server's listing into files with a name and a size. files_of_listing
 * cuts the text into lines and hands each to the parser of MLSD facts or of LIST lines; a line
 * that does not parse adds nothing and the next one is tried. read_status_reply first picks one
 * multi-line reply out of the raw replies, then sends its lines through the same LIST parser. The
 * helpers work on views into the caller's text; names are copied when a remote_file is made.
 */
#include "ftp_listing.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <string>

namespace korvana {
namespace {

// Takes at most count words and puts what follows, without its leading spaces, in rest, so spaces
// inside a file name survive: three words of "12-26-26  01:00AM  1234 my file" leave "my file". A
// line that ends early gives fewer words and an empty rest, which callers must check.
std::vector<std::string_view> words_of(std::string_view line, std::size_t count,
                                       std::string_view& rest) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (words.size() < count) {
        at = line.find_first_not_of(' ', at);
        if (at == std::string_view::npos)
            break;
        const std::size_t end = std::min(line.find(' ', at), line.size());
        words.push_back(line.substr(at, end - at));
        at = end;
    }
    const std::size_t name = at < line.size() ? line.find_first_not_of(' ', at) : line.npos;
    rest = name == std::string_view::npos ? std::string_view() : line.substr(name);
    return words;
}

// The whole text must be digits that fit in 64 bits: "1234" gives 1234, while "<DIR>", "12a", an
// empty word or an overflow gives nothing.
std::optional<std::uint64_t> number_of(std::string_view text) {
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// "type=file;size=12;modify=...; name".
std::optional<remote_file> mlsd_file(std::string_view line) {
    const std::size_t space = line.find("; ");
    if (space == std::string_view::npos)
        return std::nullopt;
    remote_file file{std::string(line.substr(space + 2)), 0};
    bool is_file = false;
    // The last ';' is kept in facts, so each find below succeeds; without it end + 1 would wrap to
    // 0 and the loop would not end.
    std::string_view facts = line.substr(0, space + 1);
    while (!facts.empty()) {
        const std::size_t end = facts.find(';');
        std::string fact(facts.substr(0, end));
        facts.remove_prefix(std::min(end + 1, facts.size()));
        // Only the facts are lowered, so "Type=File" counts too; the name was copied before and
        // keeps its case.
        for (char& c : fact)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (fact == "type=file")
            is_file = true;
        else if (fact.rfind("size=", 0) == 0)
            file.size = number_of(std::string_view(fact).substr(5)).value_or(0);
    }
    return is_file ? std::optional(file) : std::nullopt;
}

// "-rw-r--r-- 1 owner group 1234 Dec 26 00:56 name" (Unix) or
// "12-26-26  01:00AM  1234 name" (Windows, "<DIR>" for a folder).
std::optional<remote_file> list_file(std::string_view line) {
    std::string_view name;
    if (!line.empty() && line[0] == '-') {
        const std::vector<std::string_view> words = words_of(line, 8, name);
        if (words.size() < 8 || name.empty())
            return std::nullopt;
        const auto size = number_of(words[4]);
        return size ? std::optional(remote_file{std::string(name), *size}) : std::nullopt;
    }
    const std::vector<std::string_view> words = words_of(line, 3, name);
    // The date in front ("12-26-26"): a Unix line of a folder or link is no file.
    const auto is_date = [](std::string_view word) {
        return !word.empty() && std::isdigit(static_cast<unsigned char>(word[0])) &&
               word.find('-') != std::string_view::npos &&
               std::all_of(word.begin(), word.end(), [](char c) {
                   return c == '-' || std::isdigit(static_cast<unsigned char>(c));
               });
    };
    if (words.size() < 3 || name.empty() || !is_date(words[0]))
        return std::nullopt;
    const auto size = number_of(words[2]);
    return size ? std::optional(remote_file{std::string(name), *size}) : std::nullopt;
}

// Leaves at behind the newline. After a last line without one, at is size + 1, so callers must
// compare with < or >= before the next call.
std::string_view line_at(std::string_view text, std::size_t& at) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line;
}

bool is_reply_start(std::string_view line) {
    return line.size() >= 4 && line.substr(0, 2) == "21" &&
           std::isdigit(static_cast<unsigned char>(line[2])) && line[3] == '-';
}

bool names_the_folder_itself(std::string_view line) {
    std::string_view name;
    return !line.empty() && line[0] == 'd' && words_of(line, 8, name).size() == 8 && name == ".";
}

} // namespace

status_reply read_status_reply(std::string_view replies) {
    std::size_t at = 0;
    std::string_view line;
    do {
        if (at >= replies.size())
            return {};
        line = line_at(replies, at);
    } while (!is_reply_start(line));
    // The reply ends only with its own code: one opened by "213-" is closed by "213 ", and a reply
    // cut off before that line is of no use.
    const std::string end = std::string(line.substr(0, 3)) + " ";
    std::string listing;
    bool folder_itself = false;
    while (at < replies.size()) {
        line = line_at(replies, at);
        if (line.rfind(end, 0) == 0)
            return folder_itself
                       ? status_reply{status_reply::listing, files_of_listing(listing, false)}
                       : status_reply{};
        // The closing line is tested before this space is taken off, so an indented entry cannot
        // end the reply.
        if (!line.empty() && line[0] == ' ')
            line.remove_prefix(1);
        folder_itself = folder_itself || names_the_folder_itself(line);
        listing.append(line).append("\n");
    }
    return {};
}

std::vector<remote_file> files_of_listing(std::string_view text, bool mlsd) {
    std::vector<remote_file> files;
    for (std::size_t at = 0; at < text.size();) {
        const std::string_view line = line_at(text, at);
        if (auto file = mlsd ? mlsd_file(line) : list_file(line))
            files.push_back(std::move(*file));
    }
    return files;
}

} // namespace korvana
