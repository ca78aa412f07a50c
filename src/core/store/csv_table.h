#pragma once
// Tables as spreadsheets write them (comma-separated values): fields quoted
// where they must be, "" for a quote inside quotes, line breaks kept inside
// quotes. Texts here are UTF-8.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace korvana {

using csv_row = std::vector<std::string>;

// The rows as a spreadsheet opens them without asking: the UTF-8 byte-order
// mark, ";" between fields, CRLF after every row; a field holding ";", a
// quote, CR or LF, or beginning or ending with a blank, is quoted.
std::string write_csv(const std::vector<csv_row>& rows);

// How a table file's bytes were read.
enum class table_encoding { utf8_with_mark, utf8, utf16, cp1252 };

struct table_text {
    std::string utf8;
    table_encoding encoding;
};

// The text of a table file: UTF-8 with or without its byte-order mark,
// UTF-16 with its mark, otherwise Windows-1252 (where "€" is the byte 0x80).
// format_error for UTF-16 that cannot be converted.
table_text decode_table_text(std::string_view bytes);

struct csv_record {
    csv_row fields;
    std::size_t line; // the file's line where the record begins, from 1
};

// The records of `text` split at `separator`; a record ends at CRLF, LF or
// CR outside quotes. A quote that begins a field opens a quoted field; a
// quote elsewhere is kept as it is. At most `limit` records. format_error
// naming the line for a quoted field that the text leaves open.
std::vector<csv_record> read_csv(std::string_view text, char separator,
                                 std::size_t limit = static_cast<std::size_t>(-1));

} // namespace korvana
