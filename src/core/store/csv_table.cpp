/*
 * Writes rows as CSV text and turns a table file's bytes back into records. Reading takes two
 * steps: decode_table_text settles the encoding and gives UTF-8 without its mark, then read_csv
 * runs a csv_reader over that text. The reader yields one record a call and keeps its position and
 * line number between calls. A byte-order mark left in the text would become part of the first
 * field, so the decoding has to come first.
 */
#include "store/csv_table.h"

#include "store/codec.h"
#include "store/error.h"

#include <optional>

namespace korvana {
namespace {

// Only ";" counts as a separator here, since write_csv uses no other: 1,5 stays bare. The check
// for an empty field keeps front() and back() off an empty view.
bool needs_quotes(std::string_view field) {
    return field.find_first_of(";\"\r\n") != std::string_view::npos ||
           (!field.empty() && (field.front() == ' ' || field.back() == ' '));
}

void append_field(std::string& out, std::string_view field) {
    if (!needs_quotes(field)) {
        out += field;
        return;
    }
    out += '"';
    // A quote is doubled, so a"b comes out as "a""b"; csv_reader::next undoes this.
    for (const char c : field) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

std::optional<std::string> utf16_text(std::string_view bytes) {
    if (bytes.starts_with("\xFF\xFE"))
        return utf16_to_utf8(bytes.substr(2), false);
    if (bytes.starts_with("\xFE\xFF"))
        return utf16_to_utf8(bytes.substr(2), true);
    return std::nullopt;
}

// Reads the records one character at a time.
class csv_reader {
public:
    csv_reader(std::string_view text, char separator) : text_(text), separator_(separator) {}

    bool at_end() const { return at_ >= text_.size(); }

    // Stops after a line end outside quotes or at the end of the text. A blank line gives one
    // empty field, and "a;" at the end gives "a" and an empty field.
    csv_record next() {
        csv_record record{{}, line_};
        std::string field;
        bool quoted = false;
        const std::size_t opened_at = line_;
        while (at_ < text_.size()) {
            const char c = text_[at_];
            if (quoted) {
                ++at_;
                // at_ is already past c, so peek sees the character after the quote: a second
                // quote is text, anything else means the field's quotes are closed.
                if (c == '"' && peek('"')) {
                    field += '"';
                    ++at_;
                } else if (c == '"') {
                    quoted = false;
                } else {
                    count_line(c);
                    field += c;
                }
                continue;
            }
            if (c == '\r' || c == '\n') {
                end_of_line(c);
                record.fields.push_back(std::move(field));
                return record;
            }
            ++at_;
            if (c == separator_) {
                record.fields.push_back(std::move(field));
                // A moved-from string has no specified content; the next field must start empty,
                // also for the quote check below.
                field.clear();
            } else if (c == '"' && field.empty()) {
                quoted = true;
            } else {
                field += c;
            }
        }
        if (quoted)
            throw format_error(
                "Die Tabelle endet in einem Feld, dessen Anführungszeichen in Zeile " +
                std::to_string(opened_at) +
                " nicht geschlossen wird.\rDie Datei ist unvollständig oder "
                "falsch gespeichert.");
        record.fields.push_back(std::move(field));
        return record;
    }

private:
    bool peek(char c) const { return at_ < text_.size() && text_[at_] == c; }

    // A CR inside quotes counts as a line unless an LF follows it.
    void count_line(char c) {
        // CR LF counts once, at the LF.
        if (c == '\n' || (c == '\r' && !peek('\n')))
            ++line_;
    }

    void end_of_line(char c) {
        ++at_;
        if (c == '\r' && peek('\n'))
            ++at_;
        ++line_;
    }

    std::string_view text_;
    char separator_;
    std::size_t at_ = 0;
    std::size_t line_ = 1;
};

} // namespace

std::string write_csv(const std::vector<csv_row>& rows) {
    std::string out(utf8_byte_order_mark);
    for (const csv_row& row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (i > 0)
                out += ';';
            append_field(out, row[i]);
        }
        out += "\r\n";
    }
    return out;
}

table_text decode_table_text(std::string_view bytes) {
    if (bytes.starts_with(utf8_byte_order_mark))
        return {std::string(bytes.substr(utf8_byte_order_mark.size())),
                table_encoding::utf8_with_mark};
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
        std::optional<std::string> text = utf16_text(bytes);
        if (!text)
            throw format_error(
                "Die Tabelle ist als UTF-16 gespeichert, aber beschädigt.\rSpeichern "
                "Sie sie erneut, am besten als CSV-Datei in UTF-8.");
        return {std::move(*text), table_encoding::utf16};
    }
    // Tried before Windows-1252 because a lone 0x80, the "€" there, is not valid UTF-8 and so
    // falls through. Plain ASCII is reported as utf8.
    if (is_valid_utf8(bytes))
        return {std::string(bytes), table_encoding::utf8};
    return {cp1252_to_utf8(bytes), table_encoding::cp1252};
}

std::vector<csv_record> read_csv(std::string_view text, char separator, std::size_t limit) {
    std::vector<csv_record> records;
    csv_reader reader(text, separator);
    // A line end after the last record leaves the reader at the end, so no empty record follows;
    // an empty text gives no records.
    while (!reader.at_end() && records.size() < limit)
        records.push_back(reader.next());
    return records;
}

} // namespace korvana
