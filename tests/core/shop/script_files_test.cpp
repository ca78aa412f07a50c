/*
 * Checks the shop's script files and their working copies, from the text rules up to whole saves.
 * Memo lines are joined and escaped, the saves are compared with fixture files byte for byte, and
 * the readers have to give back what the writers wrote. The readers work in place: they take the
 * lines of a script and replace them with the plain records or text. Input of another shape has to
 * raise a format error and leave the lines unchanged. A save writes the script before the working
 * copy, so a failed script must leave the old working copy standing.
 */
#include "message_helpers.h"
#include "shop/script_files.h"
#include "shop_file_fixtures.h"
#include "source_paths.h"
#include "store/error.h"
#include "store/files.h"
#include "store/memo_text.h"

#include <gtest/gtest.h>

#include <functional>

namespace korvana::test {
namespace {

using test::every_line_byte;
using test::put_file;
using test::temp_folder;

std::string fixture(const std::string& name) {
    return read_file(test_data("shopfiles/" + name));
}

const std::vector<std::string> welcome_memo{"Willkommen bei J\xF6rg's", "",
                                            "\\ Kerzen \xA4\x80\xFF"};
// This is welcome_memo after joining: its empty second line is dropped and a single space stands
// between the other two.
const std::string welcome_text = "Willkommen bei J\xF6rg's \\ Kerzen \xA4\x80\xFF";

const line_list category_records({"1|Kerzen", "2|Seifen & \xD6le", "3|Peter's \\ Ecke"});
const line_list product_records({
    "K1|Bienenwachskerze|Handgezogen|1|20 cm|4,90|19",
    "S1|Lavendelseife|<b>Gro\xDF</b>|2|100 g|3,50|19",
    "S2|Olivenseife|Marke 'Sol' \\ |2|80 g|2,90|7",
});

// n must not exceed the number of records, since the end of the range is begin() + n without a
// check.
line_list first(const line_list& records, int n) {
    return line_list(
        std::vector<std::string>(records.lines().begin(), records.lines().begin() + n));
}

TEST(memo_text, joins_non_empty_lines_with_one_space) {
    // Only empty lines are skipped, and nothing is trimmed. A line of one space survives, and
    // "Willkommen im " keeps its own space besides the joining one, which makes two before Shop.
    const struct {
        std::vector<std::string> lines;
        std::string text;
    } cases[] = {
        {{}, ""},
        {{"", "", ""}, ""},
        {{"Rot", "Baumwolle"}, "Rot Baumwolle"},
        {{"", "Rot", "", "", "Baumwolle", ""}, "Rot Baumwolle"},
        {{"Willkommen im ", "Shop"}, "Willkommen im  Shop"},
        {{" "}, " "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(join_memo_lines(c.lines), c.text);
}

TEST(script_text, escapes_backslash_and_apostrophe_only) {
    // The double quote, the bar and the byte above 0x7F pass unchanged, as the script's strings
    // stand in apostrophes.
    EXPECT_EQ(escape_script_text("a'b\\c|\xE4\""), "a\\'b\\\\c|\xE4\"");
    EXPECT_EQ(unescape_script_text("a\\'b\\\\c"), "a'b\\c");
    // Other sequences of an existing shop are read as written.
    EXPECT_EQ(unescape_script_text("C:\\temp\\n\\"), "C:\\temp\\n\\");
    // Each escape is read once, from the left: the two backslashes become one, and that one does
    // not join the apostrophe behind it to form a new escape. A second pass over the result would
    // lose the backslash.
    EXPECT_EQ(unescape_script_text("\\\\'"), "\\'");
    const std::string all = every_line_byte();
    EXPECT_EQ(unescape_script_text(escape_script_text(all)), all);
}

TEST(save_welcome_text, writes_script_then_working_copy_as_fixtures) {
    // No lines and only empty lines both join to an empty text, so they give the same script, and
    // the working copy still holds one line end.
    const struct {
        std::vector<std::string> memo;
        std::string script_fixture, working_copy;
    } cases[] = {
        {{}, "welcome_empty.js", "\r\n"},
        {{"", ""}, "welcome_empty.js", "\r\n"},
        {welcome_memo, "welcome_text.js", welcome_text + "\r\n"},
    };
    for (const auto& c : cases) {
        temp_folder temp;
        const std::string data = make_folder(temp, "data"), program = make_folder(temp, "program");
        save_welcome_text(data, program, c.memo);
        EXPECT_EQ(read_file(data + "welcome.js"), fixture(c.script_fixture)) << c.script_fixture;
        EXPECT_EQ(read_file(program + "welcome.dat"), c.working_copy);
    }
}

TEST(save_record_list, writes_script_then_working_copy_as_fixtures) {
    // No record, one and several cover the three forms of the list, as a comma is needed only
    // between records.
    const struct {
        const array_script& script;
        line_list records;
        std::string fixture;
    } cases[] = {
        {category_script, {}, "categories_empty.js"},
        {category_script, first(category_records, 1), "categories_one.js"},
        {category_script, category_records, "categories_several.js"},
        {product_script, {}, "products_empty.js"},
        {product_script, first(product_records, 1), "products_one.js"},
        {product_script, product_records, "products_several.js"},
    };
    for (const auto& c : cases) {
        temp_folder temp;
        const std::string data = make_folder(temp, "data"), program = make_folder(temp, "program");
        save_record_list(c.script, data, program, c.records);
        const std::string script_file(c.script.script_file);
        EXPECT_EQ(read_file(data + script_file), fixture(c.fixture)) << c.fixture;
        // The working copy holds the records plain, one per line, without the script's quotes and
        // escapes.
        EXPECT_EQ(read_file(program + std::string(c.script.working_copy)), join_lines(c.records));
    }
}

TEST(save_sequence, failed_script_leaves_working_copy_as_it_was) {
    temp_folder temp;
    const std::string program = make_folder(temp, "program");
    put_file(temp.path() + "plain-file", "x");
    // The first folder does not exist, the second is a regular file used as a folder, so creating
    // the script fails in both.
    const std::string unwritable[] = {temp.path() + "missing/", temp.path() + "plain-file/"};
    for (const auto& data : unwritable) {
        // Both working copies are set afresh in each round, so the checks at its end speak for
        // this folder alone.
        put_file(program + "welcome.dat", "alt\r\n");
        put_file(program + "categories.dat", "1|alt\r\n");
        try {
            save_welcome_text(data, program, {"neu"});
            ADD_FAILURE() << "welcome text saved into " << data;
        } catch (const error& e) {
            EXPECT_EQ(e.kind(), error_kind::file_create);
            // Only the first line of the message is compared; what may follow it is left open.
            EXPECT_EQ(first_line(e.what()), "Cannot create file " + data + "welcome.js");
        }
        EXPECT_THROW(save_record_list(category_script, data, program, line_list({"1|neu"})), error);
        EXPECT_EQ(read_file(program + "welcome.dat"), "alt\r\n");
        EXPECT_EQ(read_file(program + "categories.dat"), "1|alt\r\n");
    }
}

// A list long enough to be quoted and joined in parts, with records to
// escape on both sides of every border of two, three or four parts, and at
// the end.
line_list long_records(std::size_t count) {
    std::vector<std::string> records;
    // The literal is split after \xF6 because b and e are hex digits too and would be read as part
    // of the escape.
    for (std::size_t i = 0; i < count; ++i)
        records.push_back(std::to_string(i) + "|Gartenm\xF6"
                                              "bel");
    // With 39999 records and two parts the border is 39999 * 1 / 2 = 19999, so records 19998 and
    // 19999 get the prefix. The middle border of four parts is the same, and its records get it
    // twice. count must be at least 4, or a border of 0 would make the index before it wrap round.
    for (const std::size_t parts : {2, 3, 4})
        for (std::size_t part = 1; part < parts; ++part)
            for (const std::size_t at : {count * part / parts - 1, count * part / parts})
                records[at] = "it's \\ " + records[at];
    records.back() = "'" + records.back();
    return line_list(std::move(records));
}

TEST(read_back, gives_what_was_written) {
    // The short list holds records that look like script syntax, such as a lone apostrophe or one
    // ending in an apostrophe and a comma, and an empty record, which must not vanish as a blank
    // line would.
    const std::vector<line_list> record_lists{
        {},
        line_list({"1|Kerzen"}),
        category_records,
        product_records,
        line_list({"'", "\\", "''", "\\'", "|||", "a',", "", every_line_byte()}),
        long_records(39'999),
        long_records(60'000),
        long_records(80'001),
    };
    temp_folder temp;
    const std::string data = temp.path();
    for (const auto& records : record_lists) {
        array_script_lines("prod=new Array(", records).save_lines(data + "products.js");
        // The bytes built in memory and the file saved line by line have to agree, so either way
        // of writing gives the same script.
        EXPECT_EQ(array_script_bytes("prod=new Array(", records), read_file(data + "products.js"));
        std::string joined;
        // The last record has its line end too, and an empty list joins to nothing at all.
        for (const std::string_view record : records.lines())
            joined += std::string(record) + "\r\n";
        EXPECT_EQ(join_lines(records), joined);
        line_list lines;
        lines.load_lines(data + "products.js");
        read_array_script(lines, "prod=new Array(", "products.js");
        EXPECT_EQ(lines, records);
    }
    for (const std::string& text :
         {std::string(), welcome_text, std::string("'"), std::string("\\"), every_line_byte()}) {
        welcome_script_lines(text).save_lines(data + "welcome.js");
        line_list lines;
        lines.load_lines(data + "welcome.js");
        read_welcome_script(lines, "welcome.js");
        // Even an empty text comes back as one empty line, not as an empty list.
        EXPECT_EQ(lines, line_list({text}));
    }
}

TEST(read_back, reads_files_of_an_existing_shop_as_written) {
    // Written without escapes: a lone apostrophe or backslash stays as it is.
    line_list lines({"cat=new Array(", "'1|Peter's'   ,", "\t'2|C:\\temp\\'", ");"});
    // Blanks around a quoted record are dropped. The outer apostrophes bound the record, so the
    // one inside Peter's does not end it, and the backslash before the closing one stays part of
    // the text.
    read_array_script(lines, "cat=new Array(", "categories.js");
    EXPECT_EQ(lines, line_list({"1|Peter's", "2|C:\\temp\\"}));

    line_list welcome({"var welcome=", "'Peter's \\n Laden';"});
    read_welcome_script(welcome, "welcome.js");
    EXPECT_EQ(welcome, line_list({"Peter's \\n Laden"}));
}

// Reads a copy, so that it can be compared with the input afterwards: a reader that fails halfway
// must not have changed the lines. file has to be the name that read passes on, as the message is
// searched for it. ADD_FAILURE does not end the function, so the comparison runs in any case.
void expect_shape_error(const std::function<void(line_list&)>& read, const line_list& input,
                        const std::string& file) {
    line_list lines = input;
    try {
        read(lines);
        ADD_FAILURE() << "read without an error";
    } catch (const error& e) {
        EXPECT_EQ(e.kind(), error_kind::format);
        EXPECT_NE(std::string(e.what()).find("Die Datei " + file + " hat nicht den erwarteten"),
                  std::string::npos)
            << e.what();
    }
    EXPECT_EQ(lines, input);
}

// 10 MiB without a line break, used by both shape tests: quoted it is a valid text or record, bare
// it has to be refused.
const std::string big(10 * 1024 * 1024, 'x');

TEST(read_welcome_script, tolerates_blank_lines_and_rejects_other_shapes) {
    const std::string file = "/shop/data/welcome.js";
    const auto read = [&](line_list& lines) { read_welcome_script(lines, file); };
    // Lines that are empty or hold only blanks may stand before, between and after the two script
    // lines.
    const struct {
        line_list input;
        std::string text;
    } good[] = {
        {line_list({"var welcome=", "'';"}), ""},
        {line_list({"", " ", "var welcome=", "", "'Hallo';", "", "\t"}), "Hallo"},
        {line_list({"var welcome=", "'" + big + "';"}), big},
    };
    for (const auto& c : good) {
        line_list lines = c.input;
        read(lines);
        EXPECT_EQ(lines, line_list({c.text}));
    }
    // The reader wants the header and the text on lines of their own, so the one-line form is
    // refused although it is valid script. In "';" the single apostrophe cannot serve as both the
    // opening and the closing one.
    const line_list bad[] = {
        {},
        line_list({"var welcome="}),
        line_list({"", "", ""}),
        line_list({big}),
        line_list({"var welcome='Hallo';"}),
        line_list({"var welcome=", "Hallo"}),
        line_list({"var welcome=", "'Hallo'"}),
        line_list({"var welcome=", "';"}),
        line_list({"var welcome=", "'" + big}),
        line_list({"var welcome=", "'a';", "'b';"}),
        line_list({"var begruessung=", "'a';"}),
    };
    for (const auto& input : bad)
        expect_shape_error(read, input, file);
}

TEST(read_array_script, tolerates_blank_lines_and_rejects_other_shapes) {
    const std::string file = "/shop/data/categories.js";
    const auto read = [&](line_list& lines) { read_array_script(lines, "cat=new Array(", file); };
    // A comma after the last record is accepted and does not add an empty record.
    const struct {
        line_list input;
        line_list records;
    } good[] = {
        {line_list({"cat=new Array(", ");"}), {}},
        {line_list({"", "cat=new Array(", "", ");", "", ""}), {}},
        {line_list({"cat=new Array(", "'1|a',", "", "'2|b'", "", ");", ""}),
         line_list({"1|a", "2|b"})},
        {line_list({"cat=new Array(", "'1|a',", "'2|b',", ");"}), line_list({"1|a", "2|b"})},
        {line_list({"cat=new Array(", "'" + big + "'", ");"}), line_list({big})},
    };
    for (const auto& c : good) {
        line_list lines = c.input;
        read(lines);
        EXPECT_EQ(lines, c.records);
    }
    // Refused are a missing closing line, a record after it, an unquoted record, a lone
    // apostrophe, the header of the other list and the whole array on one line.
    const line_list bad[] = {
        {},
        line_list({"cat=new Array("}),
        line_list({");"}),
        line_list({"", "", ""}),
        line_list({big}),
        line_list({"cat=new Array(", big, ");"}),
        line_list({"prod=new Array(", ");"}),
        line_list({"cat=new Array(", "1|a", ");"}),
        line_list({"cat=new Array(", "'", ");"}),
        line_list({"cat=new Array(", "'1|a'", ");", "'2|b'"}),
        line_list({"cat=new Array(", "'1|a'"}),
        line_list({"cat=new Array('1|a');"}),
    };
    for (const auto& input : bad)
        expect_shape_error(read, input, file);
}

} // namespace
} // namespace korvana::test
