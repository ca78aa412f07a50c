#pragma once
// What a shop text's HTML does that breaks its page: tags it opens and never
// closes, and links to the shop's own files. Texts are code-page texts.

#include <string>
#include <string_view>
#include <vector>

namespace korvana {

// The tags the text opens and does not close, as written ("<b>", "<div>"),
// in the order they were opened. A closing tag closes the last open tag of
// its name and every tag opened after it. Tags without an end (<br>, <img>,
// ...) and tags whose end may be left out (<p>, <li>, <td>, ...) never count;
// nor do comments. Names compare without letter case.
std::vector<std::string> unclosed_tags(std::string_view text);

// The targets of the text's links (href) that lie in the shop, as written,
// each once, in order: no scheme ("http:", "mailto:", "javascript:"), not
// "//host", not absolute, not only "#part".
std::vector<std::string> shop_links(std::string_view text);

// The file a shop link names below the shop root: without "?query" and
// "#part", "%xx" and "&amp;" decoded ("versand.html?x#y" gives "versand.html").
std::string linked_file(std::string_view link);

} // namespace korvana
