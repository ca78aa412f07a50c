/*
 * Runs three functions over pieces of HTML: one lists the tags left open, one the links that lead
 * into the shop, and one reduces a link to the name of its file.
 */
#include "check/html_check.h"

#include <gtest/gtest.h>

namespace korvana {
namespace {

using strings = std::vector<std::string>;

TEST(UnclosedTags, FindsTheTagsLeftOpen) {
    const struct {
        const char* text;
        // Tags are named as written but without attributes, in text order. A closing div does not
        // close the b inside it, and a tag cut off before its end counts as open.
        strings unclosed;
    } cases[] = {
        {"<b>fett</b> und <i>schräg</i>", {}},
        {"<b>fett", {"<b>"}},
        {"<B>fett</b>", {}},
        {"<div><b>fett</div> <i>x", {"<b>", "<i>"}},
        {"<i>x<b>y", {"<i>", "<b>"}},
        {"<br><hr/><img src=\"a.jpg\"><p>Absatz<li>Punkt<table><tr><td>1</table>", {}},
        {"<span/> 3 < 4 und 5 > 2", {}},
        {"<!-- <b> --> <a href='x>y'>t</a>", {}},
        {"</b> stray", {}},
        {"<a href=\"agb.html\"", {"<a>"}},
        {"<Strong>x", {"<Strong>"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(unclosed_tags(c.text), c.unclosed) << c.text;
}

TEST(ShopLinks, TakesOnlyLinksIntoTheShop) {
    EXPECT_EQ(shop_links("<a href=\"agb.html\">AGB</a> <a href='http://x.de/a.html'>x</a> "
                         "<a href=mailto:a@b.de>m</a> <A HREF=\"versand.html#kosten\">v</A> "
                         "<a href=\"#oben\">o</a> <a href=\"//cdn.de/x\">c</a> "
                         "<a href=\"/abs.html\">a</a> <a href=\"javascript:self.close()\">j</a> "
                         "<a href=\"agb.html\">again</a> <img src=\"no-link.jpg\">"),
              (strings{"agb.html", "versand.html#kosten"}));
    EXPECT_EQ(shop_links("kein HTML"), strings{});
}

TEST(ShopLinks, NamesTheLinkedFile) {
    EXPECT_EQ(linked_file("versand.html?x=1#y"), "versand.html");
    // The literal is split because b and e are hex digits: joined, they would be read as part of
    // the escape before them.
    EXPECT_EQ(linked_file("Wir%20%C3%BCber.html"), "Wir \xC3\xBC"
                                                   "ber.html");
    EXPECT_EQ(linked_file("a.html?x=1&amp;y=2"), "a.html");
    EXPECT_EQ(linked_file("a&amp;b.html"), "a&b.html");
    // A percent sign without two hex digits behind it stays as it is.
    EXPECT_EQ(linked_file("50%.html"), "50%.html");
}

} // namespace
} // namespace korvana
