#pragma once
// The product list as a spreadsheet table: written for export, read back
// from the table file a spreadsheet saved, and compared with the list so
// that the user sees what each row would change before anything changes.
// Record texts are code-page text; column names, reasons and picture paths
// are UTF-8.

#include "catalogue/list_lines.h"
#include "catalogue/records.h"
#include "store/csv_table.h"
#include "store/line_list.h"

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvana {

enum class table_column { number, name, descr, cat, cat_name, size, price, mwst, picture };

// The columns in the order of the export's header row.
inline constexpr std::array<std::string_view, 9> table_column_names{
    "Nummer", "Name",  "Beschreibung",   "Kategorie", "Kategoriename",
    "Maß",    "Preis", "Mehrwertsteuer", "Bild"};
inline constexpr std::size_t table_column_count = table_column_names.size();

// What the "Bild" column says of a product with and without a picture.
inline constexpr std::string_view table_has_picture = "ja";
inline constexpr std::string_view table_no_picture = "nein";

// The table file of the products: the header row, then one row per product
// with the name of its category (the last of `category_entries` with its key,
// whose record is that index of `categories`; empty where none has it) and
// whether it has a picture.
std::string write_product_table(const line_list& products, const line_list& categories,
                                const list_lines& category_entries,
                                const std::function<bool(std::string_view number)>& has_picture);

// A row of a table read back: the value of each known column the table has
// (nothing for a column it lacks), UTF-8.
struct table_row {
    std::size_t line;
    std::array<std::optional<std::string>, table_column_count> values;

    const std::optional<std::string>& operator[](table_column c) const {
        return values[static_cast<std::size_t>(c)];
    }
};

struct product_table {
    table_encoding encoding;
    char separator;
    // The header's columns that are none of the known ones, as they stand.
    std::vector<std::string> unknown_columns;
    // The rows that hold anything, in the file's order.
    std::vector<table_row> rows;
};

// Reads a table file: its encoding, its separator (";", "," or a tab, the one
// by which the first row holds the most known column names), the header
// matched without regard to case, blanks or order. format_error for a file
// whose first row names no "Nummer" column, saying which row is expected, and
// for a column named twice.
product_table read_product_table(std::string_view bytes);

// The header row the export writes, as the refusal of a table names it.
std::string table_header_text();

enum class row_verdict { added, changed, unchanged, refused };

struct row_plan {
    std::size_t line = 0;
    row_verdict verdict = row_verdict::unchanged;
    std::string number; // as the row has it, code-page text
    // The product the row gives and the index of the product it changes (-1
    // for a new one).
    product_record record;
    int index = -1;
    // The names of the columns whose values change (changed rows).
    std::vector<std::string_view> changed;
    // Why the row is refused (refused rows).
    std::string reason;
    // The category the row creates: number and name.
    std::optional<category_record> new_category;
    // The picture file the row names, to be picked (a path).
    std::string picture_path;
};

struct table_plan {
    std::vector<row_plan> rows;
    std::vector<std::string> unknown_columns;
    std::size_t count(row_verdict v) const;
};

// What each row would do to the products, by the product dialog's rules:
// a row whose number (without blanks and letter case) a product has changes
// it in the cells that hold something; any other row is a new product and
// needs every field. A category is checked where the row sets a new one. Refused: a missing number,
// a number that two rows or two products have, a required field left empty, a "|" in a field, a
// category that neither exists nor is named in "Kategoriename", a picture for a number that cannot
// name a picture file. A row naming a new category by its key and name creates it. Line breaks
// inside a value are joined as a text box joins its lines. A "Bild" value other than empty, "ja" or
// "nein" is a picture file's path, relative to `table_folder` unless absolute.
table_plan plan_table_import(const product_table& table, const line_list& products,
                             const list_lines& category_entries, const std::string& table_folder);

// Refuses a row after planning (its picture could not be picked).
void refuse_row(row_plan& row, std::string reason);

// The categories the rows that are taken create, each once, in the order
// of their first row.
std::vector<category_record> categories_to_create(const table_plan& plan);

// What the preview shows for a row: "neu", "geändert: Preis, Bild",
// "unverändert" or "Fehler: <reason>".
std::string row_verdict_text(const row_plan& row);

// The preview's summary: "2 neu, 1 geändert, 5 unverändert, 1 mit Fehler"
// with a line saying that rows with errors are not taken, and the columns
// that are passed over and the categories that are created.
std::string table_plan_summary(const table_plan& plan);

// How the file was read: "UTF-8 mit Byte-Order-Mark, Trennzeichen »;«".
std::string table_reading_text(const product_table& table);

} // namespace korvana
