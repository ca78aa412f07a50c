/*
 * Scans HTML by hand and answers two questions about it: which tags stay open, and which links
 * lead into the shop. tags_of cuts the text into tags with their attributes, using tag_end for the
 * limits and read_attributes for the inside; unclosed_tags runs a stack over the result, and
 * shop_links filters its href values. linked_file works apart from them, on one link as shop_links
 * returns it, and gives a file name. Broken markup raises no error: scanning goes on to the text's
 * end.
 */
#include "check/html_check.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace korvana {
namespace {

// Elements that have no end tag, and elements whose end tag may be left out.
constexpr std::array<std::string_view, 27> never_closed{
    "area", "base",  "br",     "col",   "embed", "hr",    "img",    "input",    "link",
    "meta", "param", "source", "track", "wbr",   "p",     "li",     "dt",       "dd",
    "tr",   "td",    "th",     "thead", "tbody", "tfoot", "option", "colgroup", "!doctype"};

// The cast matters: code-page letters above 127 are negative where char is signed, and isalnum is
// undefined for them.
bool is_name_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == ':' || c == '_';
}

std::string lower(std::string_view text) {
    std::string result(text);
    for (char& c : result)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return result;
}

struct tag {
    std::string name;    // lower case
    std::string written; // the name as written
    bool closing = false;
    bool self_closing = false;
    std::vector<std::pair<std::string, std::string>> attributes; // lower-case names
};

// The attributes of a tag's inside (after its name, before ">").
void read_attributes(std::string_view inside, tag& result) {
    std::size_t i = 0;
    while (i < inside.size()) {
        while (i < inside.size() && !is_name_char(inside[i]))
            ++i;
        const std::size_t start = i;
        while (i < inside.size() && is_name_char(inside[i]))
            ++i;
        // Only characters that can begin no name were left, such as the "/" of "br /".
        if (start == i)
            break;
        std::string name = lower(inside.substr(start, i - start));
        while (i < inside.size() && std::isspace(static_cast<unsigned char>(inside[i])))
            ++i;
        std::string value;
        if (i < inside.size() && inside[i] == '=') {
            ++i;
            while (i < inside.size() && std::isspace(static_cast<unsigned char>(inside[i])))
                ++i;
            if (i < inside.size() && (inside[i] == '"' || inside[i] == '\'')) {
                const char quote = inside[i++];
                // Without an end quote the value runs to the end of the tag. i may then pass the
                // end by one, which each later test of i against the size allows for.
                const std::size_t end = std::min(inside.find(quote, i), inside.size());
                value = inside.substr(i, end - i);
                i = end + 1;
            } else {
                // An unquoted value ends only at a blank, so the "/" and "?" of a link stay in it.
                const std::size_t value_start = i;
                while (i < inside.size() && !std::isspace(static_cast<unsigned char>(inside[i])))
                    ++i;
                value = inside.substr(value_start, i - value_start);
            }
        }
        result.attributes.emplace_back(std::move(name), std::move(value));
    }
}

// The end of a tag that starts at `from` (the "<"): the position of its ">"
// outside quotes, or the text's end.
std::size_t tag_end(std::string_view text, std::size_t from) {
    char quote = 0;
    for (std::size_t i = from + 1; i < text.size(); ++i) {
        // A ">" within quotes, as in alt="a > b", does not end the tag.
        if (quote) {
            if (text[i] == quote)
                quote = 0;
        } else if (text[i] == '"' || text[i] == '\'') {
            quote = text[i];
        } else if (text[i] == '>') {
            return i;
        }
    }
    return text.size();
}

// Every tag of the text, in order; comments and declarations are passed over,
// and a "<" that begins no tag is text.
std::vector<tag> tags_of(std::string_view text) {
    std::vector<tag> tags;
    std::size_t i = 0;
    while ((i = text.find('<', i)) != std::string_view::npos) {
        if (text.substr(i, 4) == "<!--") {
            const std::size_t end = text.find("-->", i + 4);
            // A comment that is never ended hides the rest of the text.
            i = end == std::string_view::npos ? text.size() : end + 3;
            continue;
        }
        const bool closing = i + 1 < text.size() && text[i + 1] == '/';
        const std::size_t name_start = i + (closing ? 2 : 1);
        // A "<" before a blank or a digit, as in "a < b" or "<3", is left as text.
        if (name_start >= text.size() ||
            !(std::isalpha(static_cast<unsigned char>(text[name_start])) ||
              text[name_start] == '!')) {
            ++i;
            continue;
        }
        std::size_t name_end = name_start + 1;
        while (name_end < text.size() && is_name_char(text[name_end]))
            ++name_end;
        const std::size_t end = tag_end(text, i);
        tag found;
        found.written = text.substr(name_start, name_end - name_start);
        found.name = lower(found.written);
        found.closing = closing;
        const std::string_view inside = text.substr(name_end, std::max(end, name_end) - name_end);
        found.self_closing = !inside.empty() && inside.back() == '/';
        read_attributes(inside, found);
        tags.push_back(std::move(found));
        // Going on from the ">" passes over any "<" in an attribute value.
        i = end;
    }
    return tags;
}

bool has_scheme(std::string_view link) {
    const std::size_t colon = link.find(':');
    // A colon counts only before the first "/", "?" or "#": "mailto:x" has a scheme,
    // "a.html?t=1:2" has none. Without those three characters the search gives npos, which is
    // larger than any colon's place.
    return colon != std::string_view::npos && colon < link.find_first_of("/?#");
}

int hex_value(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

} // namespace

std::vector<std::string> unclosed_tags(std::string_view text) {
    // Points into tags, which therefore must not change while open is in use.
    std::vector<const tag*> open;
    std::vector<std::string> unclosed;
    const std::vector<tag> tags = tags_of(text);
    const auto report = [&unclosed](const tag& t) { unclosed.push_back("<" + t.written + ">"); };
    for (const tag& t : tags) {
        // End tags of these names are passed over as well, so the end of a p closes nothing that
        // was opened inside it.
        if (std::find(never_closed.begin(), never_closed.end(), t.name) != never_closed.end() ||
            t.name.starts_with('!'))
            continue;
        if (!t.closing) {
            if (!t.self_closing)
                open.push_back(&t);
            continue;
        }
        const auto match = std::find_if(open.rbegin(), open.rend(),
                                        [&t](const tag* o) { return o->name == t.name; });
        if (match == open.rend())
            continue; // a stray end tag breaks nothing that a finding could point to
        // A reverse iterator's base is one place further on, so this steps back to the matching
        // tag. With b and i open, an end tag for b reports i and drops both.
        const auto first_closed = match.base() - 1;
        std::for_each(first_closed + 1, open.end(), [&](const tag* o) { report(*o); });
        open.erase(first_closed, open.end());
    }
    for (const tag* o : open)
        report(*o);
    // In order of opening: the inner tags closed by an outer end were
    // reported first.
    return unclosed;
}

std::vector<std::string> shop_links(std::string_view text) {
    std::vector<std::string> links;
    for (const tag& t : tags_of(text)) {
        if (t.closing)
            continue;
        for (const auto& [name, value] : t.attributes) {
            if (name != "href" || value.empty() || value.starts_with('#') ||
                value.starts_with('/') || value.starts_with('\\') || has_scheme(value))
                continue;
            if (std::find(links.begin(), links.end(), value) == links.end())
                links.push_back(value);
        }
    }
    return links;
}

std::string linked_file(std::string_view link) {
    // Cut before decoding, so a "%23" in the name becomes a "#" that stays: "a%23b.html#top" gives
    // "a#b.html".
    link = link.substr(0, link.find_first_of("?#"));
    std::string file;
    for (std::size_t i = 0; i < link.size(); ++i) {
        // Both digits must be there; a "%" without them is kept as written. "%20" gives 2 * 16 + 0
        // = 32, a blank. The result is not decoded again, so "%2541" gives "%41".
        if (link[i] == '%' && i + 2 < link.size() && hex_value(link[i + 1]) >= 0 &&
            hex_value(link[i + 2]) >= 0) {
            file += static_cast<char>(hex_value(link[i + 1]) * 16 + hex_value(link[i + 2]));
            i += 2;
        } else if (link.substr(i, 5) == "&amp;") {
            file += '&';
            i += 4;
        } else {
            file += link[i];
        }
    }
    return file;
}

} // namespace korvana
