/*
 * Checks how the shop's texts travel between a memo, the working copy in the program folder and
 * the file in the shop. A table entry names both files of a text; pages go to the parent of the
 * data folder, while the welcome text goes into a script inside it. Writing is compared with
 * fixture files byte for byte, and extract_page_body is then used to get the memo back out of a
 * page. The page has to be written before the working copy, so that a failed page leaves the old
 * copy in place. Extraction either replaces the lines with the body or throws and leaves them
 * alone.
 */
#include "line_helpers.h"
#include "message_helpers.h"
#include "shop/script_files.h"
#include "shop/text_pages.h"
#include "shop_file_fixtures.h"
#include "source_paths.h"
#include "store/error.h"
#include "store/files.h"

#include <gtest/gtest.h>

namespace korvana::test {
namespace {

using test::put_file;
using test::temp_folder;

std::string fixture(const std::string& name) {
    return read_file(test_data("shopfiles/" + name));
}

// The first literal is split after \xFC because a hex escape takes every hex digit that follows,
// and the b and e of the next word are such digits. \xF6 needs no split, since l is not one.
const std::vector<std::string> three_lines{
    "<h1>Wir \xFC"
    "ber uns</h1>",
    "Seit 1998 in K\xF6ln.",
    "<a href=\"mailto:info@example.de\">Schreiben Sie uns</a>",
};

TEST(text_page_table, has_the_seven_texts_in_tab_order) {
    const auto& table = text_page_table;
    ASSERT_EQ(table.size(), 7u);
    // Comparing addresses proves that the lookup returns the table's own entry. It also fails if
    // two entries share a text, because the lookup can return just one of them.
    for (std::size_t i = 0; i < table.size(); ++i)
        EXPECT_EQ(&text_page_of(table[i].text), &table[i]);
    EXPECT_EQ(table[0].working_copy, "welcome.dat");
    EXPECT_EQ(table[0].shop_file, "welcome.js");
    EXPECT_EQ(text_page_of(shop_text::versand).shop_file, "versandkosten.html");
    EXPECT_EQ(text_page_of(shop_text::versand).working_copy, "versand.dat");
    EXPECT_EQ(text_page_of(shop_text::wir).shop_file, "firma.html");
    EXPECT_EQ(text_page_of(shop_text::wir).working_copy, "wir.dat");
}

// The last folder is dropped whatever its name and with or without a final separator, and the
// result ends in one. The root has no parent and stays as it is.
TEST(shop_root, is_the_data_folders_parent) {
    EXPECT_EQ(shop_root("/srv/korvana_online/data/"), "/srv/korvana_online/");
    EXPECT_EQ(shop_root("/srv/korvana_online/daten/"), "/srv/korvana_online/");
    EXPECT_EQ(shop_root("/srv/shop/data"), "/srv/shop/");
    EXPECT_EQ(shop_root("/data/"), "/");
    EXPECT_EQ(shop_root("/"), "/");
}

TEST(write_text_page, writes_page_and_working_copy_as_fixtures) {
    // An empty memo gives a working copy of no bytes, not one blank line, while its page still has
    // the full frame of the fixture.
    const struct {
        std::vector<std::string> memo;
        std::string page_fixture, working_copy;
    } cases[] = {
        {{}, "firma_empty.html", ""},
        {three_lines, "firma_three.html", join_lines(three_lines)},
    };
    for (const auto& c : cases) {
        temp_folder temp;
        const std::string data = make_folder(temp, "shop/data"),
                          program = make_folder(temp, "program");
        write_text_page(text_page_of(shop_text::wir), data, program, c.memo);
        EXPECT_EQ(read_file(temp.path() + "shop/firma.html"), fixture(c.page_fixture));
        EXPECT_EQ(read_file(program + "wir.dat"), c.working_copy);
    }
}

TEST(save_shop_text, writes_each_text_where_the_table_says_and_reads_back) {
    temp_folder temp;
    const std::string data = make_folder(temp, "shop/daten"),
                      program = make_folder(temp, "program");
    const std::string root = temp.path() + "shop/";
    for (const auto& page : text_page_table) {
        // The working copy's name in the memo makes each text different, so a page written to
        // another entry's file would show. The last line starts with <div>, like the line that
        // ends a page's body, and must still come back as text.
        const std::vector<std::string> memo{"Text f\xFCr", std::string(page.working_copy),
                                            "<div>zuletzt</div>"};
        save_shop_text(page.text, data, program, memo);
        line_list copy, shop;
        copy.load_lines(program + std::string(page.working_copy));
        // The welcome script holds a single string, so the three memo lines are joined with spaces
        // into one. The working copy holds that joined line as well, not the three lines entered.
        if (page.text == shop_text::welcome) {
            shop.load_lines(data + "welcome.js");
            read_welcome_script(shop, "welcome.js");
            EXPECT_EQ(lines_of(copy), lines_of(shop));
            EXPECT_EQ(shop, line_list({"Text f\xFCr welcome.dat <div>zuletzt</div>"}));
            continue;
        }
        EXPECT_EQ(lines_of(copy), memo);
        shop.load_lines(root + std::string(page.shop_file));
        EXPECT_EQ(shop.get(0), page.first_line);
        EXPECT_EQ(shop.get(4), page.title_line);
        extract_page_body(shop, std::string(page.shop_file));
        EXPECT_EQ(lines_of(shop), memo) << page.shop_file;
    }
}

// The shop root derived from missing/data/ is missing/, which does not exist, so creating the page
// fails. The old bytes in agb.dat show that the copy is not touched before the page is written.
TEST(write_text_page, failed_page_leaves_working_copy_as_it_was) {
    temp_folder temp;
    const std::string program = make_folder(temp, "program");
    put_file(program + "agb.dat", "alt\r\n");
    const std::string data = temp.path() + "missing/data/";
    try {
        write_text_page(text_page_of(shop_text::agb), data, program, {"neu"});
        ADD_FAILURE() << "page written into a missing folder";
    } catch (const error& e) {
        EXPECT_EQ(e.kind(), error_kind::file_create);
        EXPECT_EQ(first_line(e.what()), "Cannot create file " + temp.path() + "missing/agb.html");
    }
    EXPECT_EQ(read_file(program + "agb.dat"), "alt\r\n");
}

TEST(extract_page_body, gives_the_memo_of_a_written_page) {
    for (const auto& [name, memo] : {std::pair{"firma_empty.html", std::vector<std::string>{}},
                                     std::pair{"firma_three.html", three_lines}}) {
        line_list page;
        page.load_lines(test_data("shopfiles/" + std::string(name)));
        extract_page_body(page, name);
        EXPECT_EQ(lines_of(page), memo) << name;
    }
}

TEST(extract_page_body, takes_the_body_or_names_the_file) {
    // A line of ten mebibytes shows that neither the body nor a refused input is cut at some line
    // length.
    const std::string big(10 * 1024 * 1024, 'x');
    const struct {
        line_list input;
        // The body ends at the last line starting with <div>, and blank lines at both its edges
        // are dropped. In the third case the second <body> and the blanks after it go, as do the
        // two blanks before <div>[, while the blanks between a, b and <div>x</div> stay.
        line_list body;
    } good[] = {
        {line_list({"<body>", "<div>"}), {}},
        {line_list({"<body>", "", "", "", "", "<div>[", "Fenster", "</html>"}), {}},
        {line_list({"<html>", "<body>", "<body>", "", "", "a", "", "b", "", "", "<div>x</div>", "",
                    "", "<div>[", "Fenster", "</html>"}),
         line_list({"a", "", "b", "", "", "<div>x</div>"})},
        {line_list({"<body>", big, "<div>"}), line_list({big})},
    };
    for (const auto& c : good) {
        line_list lines = c.input;
        extract_page_body(lines, "agb.html");
        EXPECT_EQ(lines, c.body);
    }
    const std::string file = "/srv/shop/agb.html";
    // The start has to be the exact line <body>: capitals or an attribute do not count. The ending
    // <div> line has to come after it, so a <div> before the body does not help, nor does </body>.
    const line_list bad[] = {
        {},
        line_list({"<body>"}),
        line_list({"", "", ""}),
        line_list({big}),
        line_list({"<BODY>", "Text", "<DIV>[ Fenster ]</DIV>"}),
        line_list({"<body class=\"popup\">", "Text", "<div>"}),
        line_list({"<html>", "<body>", "Text", "</body>", "</html>"}),
        line_list({"<div>", "<body>", "Text"}),
        line_list({"<body>", "", "", ""}),
    };
    for (const auto& input : bad) {
        line_list lines = input;
        try {
            extract_page_body(lines, file);
            ADD_FAILURE() << "extracted without an error";
        } catch (const error& e) {
            EXPECT_EQ(e.kind(), error_kind::format);
            EXPECT_EQ(std::string(e.what()).rfind("Die Datei " + file + " hat", 0), 0u);
        }
        // A refused page leaves the caller's lines as they were, not half trimmed.
        EXPECT_EQ(lines, input);
    }
}

} // namespace
} // namespace korvana::test
