/*
 * Checks writing, decoding and reading of separator-delimited tables against literal bytes.
 * Written text starts with a UTF-8 mark and goes through decode_table_text, which strips the mark,
 * names the encoding and yields UTF-8, before read_csv splits it into records. A csv_record
 * carries its line number besides its fields, so fields_of reduces records to bare rows that
 * compare with what the writer took. Malformed input, an open quote or half a UTF-16 unit, has to
 * end in the store's error.
 */
#include "store/csv_table.h"

#include "store/error.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvana::test {
namespace {

std::vector<csv_row> fields_of(const std::vector<csv_record>& records) {
    std::vector<csv_row> rows;
    for (const csv_record& r : records)
        rows.push_back(r.fields);
    return rows;
}

TEST(csv_table, fields_are_quoted_where_a_spreadsheet_needs_it) {
    const struct {
        std::string field, written;
    } cases[] = {
        {"Kerze", "Kerze"},
        {"", ""},
        {"a;b", "\"a;b\""},
        {"12\" Rahmen", "\"12\"\" Rahmen\""},
        {"Rot\r\nBaumwolle", "\"Rot\r\nBaumwolle\""},
        {"Rot\nBaumwolle", "\"Rot\nBaumwolle\""},
        {" vorn", "\" vorn\""},
        {"hinten ", "\"hinten \""},
        {"a,b\tc", "a,b\tc"}, // only the separator it writes counts
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(write_csv({{c.field, "x"}}), "\xEF\xBB\xBF" + c.written + ";x\r\n");
    }
}

TEST(csv_table, what_is_written_reads_back_field_for_field) {
    const std::vector<csv_row> rows{
        {"Nummer", "Beschreibung"}, {"1", "Rot\r\nBaumwolle; \"weich\""}, {"", " "}, {"3", "\r"}};
    const std::string text = write_csv(rows);
    const table_text decoded = decode_table_text(text);
    EXPECT_EQ(decoded.encoding, table_encoding::utf8_with_mark);
    const std::vector<csv_record> read = read_csv(decoded.utf8, ';');
    EXPECT_EQ(fields_of(read), rows);
    // A record's line is where it begins; a line break inside quotes counts.
    EXPECT_EQ(read[2].line, 4u);
}

TEST(csv_table, records_end_at_any_line_break_and_separators_are_chosen) {
    EXPECT_EQ(fields_of(read_csv("a,b\nc,\"d,e\"\rf", ',')),
              (std::vector<csv_row>{{"a", "b"}, {"c", "d,e"}, {"f"}}));
    // The final CR LF ends the record without starting an empty one, and with a tab chosen the
    // semicolon is plain text.
    EXPECT_EQ(fields_of(read_csv("a\tb;c\r\n", '\t')), (std::vector<csv_row>{{"a", "b;c"}}));
    // A quote inside an unquoted field is kept, as spreadsheets read it.
    EXPECT_EQ(fields_of(read_csv("12\" Rahmen;x", ';')),
              (std::vector<csv_row>{{"12\" Rahmen", "x"}}));
    // The third argument caps the records returned: three are there, two come back.
    EXPECT_EQ(read_csv("a\nb\nc", ';', 2).size(), 2u);
}

TEST(csv_table, a_quote_left_open_is_refused_with_its_line) {
    try {
        read_csv("a;b\r\nc;\"offen\r\nweiter", ';');
        FAIL();
    } catch (const error& e) {
        EXPECT_EQ(e.kind(), error_kind::format);
        EXPECT_NE(std::string(e.what()).find("Zeile 2"), std::string::npos) << e.what();
    }
}

TEST(csv_table, encodings_are_told_apart) {
    const struct {
        std::string bytes;
        table_encoding encoding;
        std::string utf8;
    } cases[] = {
        {"\xEF\xBB\xBF"
         "12,50 \xE2\x82\xAC",
         table_encoding::utf8_with_mark, "12,50 \xE2\x82\xAC"},
        {"12,50 \xE2\x82\xAC", table_encoding::utf8, "12,50 \xE2\x82\xAC"},
        {"Ma\xDF;12,50 \x80", table_encoding::cp1252, "Ma\xC3\x9F;12,50 \xE2\x82\xAC"},
        {"plain", table_encoding::utf8, "plain"},
        {std::string("\xFF\xFE"
                     "a\0\xAC\x20",
                     6),
         table_encoding::utf16, "a\xE2\x82\xAC"},
        {std::string("\xFE\xFF\0a", 4), table_encoding::utf16, "a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        const table_text t = decode_table_text(c.bytes);
        EXPECT_EQ(t.encoding, c.encoding);
        EXPECT_EQ(t.utf8, c.utf8);
    }
    // Three bytes follow the mark, one and a half UTF-16 units, so decoding must throw rather than
    // drop the last byte.
    EXPECT_THROW(decode_table_text(std::string("\xFF\xFE"
                                               "abc",
                                               5)),
                 error);
}

} // namespace
} // namespace korvana::test
