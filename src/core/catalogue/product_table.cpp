/*
 * Writes the product list as a CSV table and plans the import of such a table without changing a
 * record. read_product_table finds encoding, separator and column positions and gives rows of
 * UTF-8 cells; plan_table_import then compares each row with the products and gives it a verdict.
 * A row that cannot be taken is refused with a reason while the others go on, whereas an unusable
 * header throws and ends the reading. Rows are planned in table order, because a row's number and
 * new category are checked against those of earlier rows.
 */
#include "catalogue/product_table.h"

#include "catalogue/record_checks.h"
#include "pictures/picture_file.h"
#include "store/codec.h"
#include "store/error.h"
#include "store/memo_text.h"
#include "store/text_rules.h"

#include <algorithm>
#include <map>
#include <set>

namespace korvana {
namespace {

// Uses the enumerator's value as index, so table_column and table_column_names must keep the same
// order.
constexpr std::string_view column_name(table_column c) {
    return table_column_names[static_cast<std::size_t>(c)];
}

// The record fields in their order, with the column each comes from.
constexpr std::array<table_column, 7> record_columns{
    table_column::number, table_column::name,  table_column::descr, table_column::cat,
    table_column::size,   table_column::price, table_column::mwst};

// The pointers stand in the order of record_columns, and callers walk both arrays with one index;
// a change to one order needs the same change in the other. As a template it serves constant and
// changeable records alike. The pointers are valid only as long as the record.
template <class record> auto fields_of(record& r) {
    return std::array{&r.number, &r.name, &r.descr, &r.cat, &r.size, &r.price, &r.mwst};
}

std::string category_name_of(std::string_view cat, const line_list& categories,
                             const list_lines& entries) {
    const int i = find_category_line(cat, entries);
    // The index comes from the separate list of entries, so it is checked against the records
    // before use. A category that is not found gives an empty name.
    return i >= 0 && i < categories.count() ? split_category_record(categories.get(i)).name
                                            : std::string();
}

// A column name as it is compared.
std::string name_key(std::string_view name) {
    return fold_case(trim_blanks(utf8_to_cp1252(name)));
}

std::optional<table_column> known_column(std::string_view name) {
    const std::string key = name_key(name);
    for (std::size_t i = 0; i < table_column_count; ++i)
        if (key == name_key(table_column_names[i]))
            return static_cast<table_column>(i);
    // A second accepted spelling of the size column. A header with both spellings is refused later
    // as naming the column twice.
    if (key == "mass")
        return table_column::size;
    return std::nullopt;
}

// A row without any fields also counts as blank.
bool is_blank(const csv_row& fields) {
    return std::all_of(fields.begin(), fields.end(),
                       [](const std::string& f) { return trim_blanks(f).empty(); });
}

// Serves as the score by which read_product_table chooses the separator; a name that stands twice
// counts twice here.
std::size_t known_count(const csv_row& header) {
    return static_cast<std::size_t>(std::count_if(
        header.begin(), header.end(), [](const std::string& f) { return known_column(f); }));
}

// The first row that holds anything, read with `separator`.
std::optional<csv_record> header_with(std::string_view text, char separator) {
    std::optional<csv_record> header;
    for (csv_record& record : read_csv(text, separator, 50))
        if (!is_blank(record.fields))
            return std::move(record);
    return header;
}

// Only builds the error; the caller throws it. The text lists the expected header as the export
// writes it.
error header_refusal(const std::string& why) {
    return format_error(why +
                        "\rDie erste Zeile muss die Spaltennamen enthalten, so wie das "
                        "Exportieren sie schreibt:\r" +
                        table_header_text() +
                        "\rDie Reihenfolge ist beliebig; Spalten außer »Nummer« dürfen fehlen.");
}

// The value as a record field: in the code page, its lines joined as a text
// box joins them.
std::string field_value(std::string_view utf8) {
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        if (c == '\r' || c == '\n') {
            // A "\r\n" pair is one line break, so "a\r\nb" gives the two lines "a" and "b" and no
            // empty one between them.
            if (c == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n')
                ++i;
            lines.push_back(std::move(line));
            // The line was moved from and its content is unspecified, so it is cleared before the
            // next characters go in.
            line.clear();
        } else {
            line += c;
        }
    }
    lines.push_back(std::move(line));
    // Text without a line break does not go through join_memo_lines.
    return utf8_to_cp1252(lines.size() == 1 ? lines.front() : join_memo_lines(lines));
}

// Accepts a leading slash or backslash, or a colon as second character as in "C:\bilder\a.jpg".
// Any other path is taken relative to the table's folder.
bool is_absolute_path(std::string_view path) {
    return (!path.empty() && (path.front() == '/' || path.front() == '\\')) ||
           (path.size() >= 2 && path[1] == ':');
}

// A table row's number as the preview quotes it.
std::string quoted(std::string_view text) {
    return "»" + cp1252_to_utf8(text) + "«";
}

// Plans one row after another and remembers what earlier rows claimed, so one planner must serve a
// whole table, in table order. It keeps references to the products, the category entries and the
// folder, which must outlive it. The products are indexed once, when it is built, and must not
// change while it is in use.
class planner {
public:
    planner(const line_list& products, const list_lines& entries, const std::string& table_folder)
        : products_(products), entries_(entries), folder_(table_folder) {
        for (int i = 0; i < products.count(); ++i) {
            // A number met for the second time has its index replaced by shared_number, since a
            // row with that number could not tell which product it means. Only rows that use such
            // a number are refused.
            auto [at, fresh] =
                product_index_.emplace(product_number_key(product_number_of(products.get(i))), i);
            if (!fresh)
                at->second = shared_number;
        }
    }

    // Turns a refusal thrown anywhere below into a refused row. Line and number are already in
    // `out` by then if they were read, so the row can still be named. Exceptions of other types
    // pass through to the caller.
    row_plan plan(const table_row& row) {
        row_plan out;
        out.line = row.line;
        try {
            plan_row(row, out);
        } catch (const refusal& r) {
            refuse_row(out, r.reason);
        }
        return out;
    }

private:
    // Differs from -1, which row_plan uses for a product that does not exist yet.
    static constexpr int shared_number = -2;
    // Thrown only within the planner and caught in plan, so that a check deep in a helper can end
    // the row with its reason.
    struct refusal {
        std::string reason;
    };

    void plan_row(const table_row& row, row_plan& out) {
        const std::string number =
            row[table_column::number] ? field_value(*row[table_column::number]) : std::string();
        out.number = number;
        if (number_is_missing(number))
            throw refusal{"Nummer fehlt"};
        const std::string key = product_number_key(number);
        // The number is claimed before the other checks, so a row refused further on still blocks
        // later rows with the same number. The message names the line of the first one.
        if (const auto [at, fresh] = rows_of_number_.emplace(key, row.line); !fresh)
            throw refusal{"Die Produktnummer " + quoted(number) + " steht schon in Zeile " +
                          std::to_string(at->second)};
        const auto existing = product_index_.find(key);
        if (existing != product_index_.end() && existing->second == shared_number)
            throw refusal{"Mehrere Produkte haben die Nummer " + quoted(number)};
        out.index = existing == product_index_.end() ? -1 : existing->second;
        const std::optional<product_record> old =
            out.index >= 0 ? std::optional(split_product_record(products_.get(out.index)))
                           : std::nullopt;
        // Starts from the stored product, so fields the table leaves out or leaves empty keep
        // their values; a new product starts with empty fields that fill_fields then requires.
        out.record = old.value_or(product_record{});
        fill_fields(row, out.record, !old);
        check_separators(out.record);
        // The category is checked only for a new product or a changed category. A product whose
        // stored category no longer exists can thus still get, say, a new price.
        if (!old || old->cat != out.record.cat)
            out.new_category = category_for(row, out.record.cat);
        take_picture(row, out);
        // Comes after take_picture, because a picture path alone already makes the row a changed
        // one.
        judge(old, out);
    }

    // The row's values replace the product's fields; an empty cell or a
    // column the table lacks keeps a field, as no field may be empty. A new
    // product needs them all.
    void fill_fields(const table_row& row, product_record& record, bool fresh) {
        const auto fields = fields_of(record);
        for (std::size_t i = 0; i < record_columns.size(); ++i) {
            const std::optional<std::string>& value = row[record_columns[i]];
            const std::string text = value ? field_value(*value) : std::string();
            // Tested after the conversion to a record field, so a missing column and an empty cell
            // have the same effect.
            if (!text.empty())
                *fields[i] = text;
            else if (fresh)
                throw refusal{"»" + std::string(column_name(record_columns[i])) + "« ist leer"};
        }
    }

    // Looks at the whole merged record, so values kept from the stored product are tested along
    // with those of the row.
    static void check_separators(const product_record& record) {
        std::array<labelled_text, 7> labelled;
        const auto fields = fields_of(record);
        for (std::size_t i = 0; i < record_columns.size(); ++i)
            labelled[i] = {column_name(record_columns[i]), *fields[i]};
        if (std::optional<std::string> why = separator_refusal(labelled))
            throw refusal{without_full_stop(*why)};
    }

    // Lets these reasons end like the planner's own, which have no full stop.
    static std::string without_full_stop(std::string text) {
        if (!text.empty() && text.back() == '.')
            text.pop_back();
        return text;
    }

    // Nothing for a category that exists; the one to create for a new key
    // that the row names.
    std::optional<category_record> category_for(const table_row& row, const std::string& cat) {
        if (find_category_line(cat, entries_) >= 0)
            return std::nullopt;
        if (const auto made = created_.find(cat); made != created_.end())
            return made->second;
        const std::string name =
            row[table_column::cat_name] ? field_value(*row[table_column::cat_name]) : std::string();
        if (name.empty())
            throw refusal{"Die Kategorie " + quoted(cat) +
                          " gibt es nicht; für eine neue Kategorie fehlt ihr Name in der Spalte "
                          "»Kategoriename«"};
        if (cat.find(' ') != std::string::npos)
            throw refusal{"Eine neue Kategorie braucht eine Nummer ohne Leerzeichen: " +
                          quoted(cat)};
        // Only the name is tested here; the category number has already passed check_separators as
        // a field of the record.
        const labelled_text fields[] = {{"Kategoriename", name}};
        if (std::optional<std::string> why = separator_refusal(fields))
            throw refusal{without_full_stop(*why)};
        category_record made{cat, name};
        // Stays in place even if this row is refused afterwards. Later rows get their own copy in
        // new_category, so the category is still created when one of them is taken.
        created_.emplace(cat, made);
        return made;
    }

    void take_picture(const table_row& row, row_plan& out) {
        const std::optional<std::string>& value = row[table_column::picture];
        if (!value)
            return;
        const std::string_view path = trim_blanks(*value);
        const std::string key = name_key(path);
        // An empty cell and the two words the export writes into this column leave the picture
        // alone, so an exported table can be read back without touching pictures.
        if (path.empty() || key == table_has_picture || key == table_no_picture)
            return;
        // Tested before the path is accepted, since the picture will be stored under the product
        // number.
        if (!names_picture_file(out.record.number))
            throw refusal{"Die Produktnummer " + quoted(out.record.number) +
                          " kann nicht als Name einer Bilddatei dienen"};
        // The folder is put directly in front of a relative path, so it must end with a separator.
        // Whether the file exists is not looked at here.
        out.picture_path = is_absolute_path(path) ? std::string(path) : folder_ + std::string(path);
    }

    // Needs the finished record and picture path. A given picture counts as a change without its
    // content being compared, so such a row is never "unchanged". For a new product the list of
    // changed columns stays empty.
    static void judge(const std::optional<product_record>& old, row_plan& out) {
        if (!old) {
            out.verdict = row_verdict::added;
            return;
        }
        const auto before = fields_of(*old);
        const auto after = fields_of(out.record);
        for (std::size_t i = 0; i < record_columns.size(); ++i)
            if (*before[i] != *after[i])
                out.changed.push_back(column_name(record_columns[i]));
        if (!out.picture_path.empty())
            out.changed.push_back(column_name(table_column::picture));
        out.verdict = out.changed.empty() ? row_verdict::unchanged : row_verdict::changed;
    }

    const line_list& products_;
    const list_lines& entries_;
    const std::string& folder_;
    // Number key to index in the products, or shared_number.
    std::map<std::string, int> product_index_;
    // Number key to the line of the first row that used it.
    std::map<std::string, std::size_t> rows_of_number_;
    // New categories by number; the first name given for a number wins.
    std::map<std::string, category_record> created_;
};

} // namespace

std::string table_header_text() {
    std::string header;
    for (const std::string_view name : table_column_names)
        header += (header.empty() ? "" : ";") + std::string(name);
    return header;
}

std::string write_product_table(const line_list& products, const line_list& categories,
                                const list_lines& category_entries,
                                const std::function<bool(std::string_view number)>& has_picture) {
    std::vector<csv_row> rows;
    rows.reserve(static_cast<std::size_t>(products.count()) + 1);
    rows.emplace_back(table_column_names.begin(), table_column_names.end());
    for (int i = 0; i < products.count(); ++i) {
        const product_record p = split_product_record(products.get(i));
        // The order must be that of table_column_names, as the header row is taken from there. The
        // category name is looked up for the reader, and the picture column follows as the last
        // cell.
        const std::string texts[] = {p.number,
                                     p.name,
                                     p.descr,
                                     p.cat,
                                     category_name_of(p.cat, categories, category_entries),
                                     p.size,
                                     p.price,
                                     p.mwst};
        csv_row& row = rows.emplace_back();
        for (const std::string& text : texts)
            row.push_back(cp1252_to_display(text));
        row.emplace_back(has_picture(p.number) ? table_has_picture : table_no_picture);
    }
    return write_csv(rows);
}

product_table read_product_table(std::string_view bytes) {
    table_text text = decode_table_text(bytes);
    char separator = ';';
    std::optional<csv_record> header;
    std::size_t best = 0;
    // Each separator is tried on the first row that holds anything, and the one giving the most
    // known column names wins. On a tie the earlier candidate stays, so a header of just "Nummer"
    // is read with ';'. Without a known name nothing beats the starting score of 0 and the header
    // remains unset.
    for (const char candidate : {';', ',', '\t'}) {
        std::optional<csv_record> row = header_with(text.utf8, candidate);
        if (row && known_count(row->fields) > best) {
            best = known_count(row->fields);
            separator = candidate;
            header = std::move(row);
        }
    }
    if (!header)
        throw header_refusal("Die Tabelle hat keine Kopfzeile mit bekannten Spaltennamen.");
    product_table table{text.encoding, separator, {}, {}};
    std::array<std::optional<std::size_t>, table_column_count> position;
    for (std::size_t i = 0; i < header->fields.size(); ++i) {
        const std::string& name = header->fields[i];
        const std::optional<table_column> column = known_column(name);
        if (!column) {
            // A name that is not known is kept for the summary; an empty header cell is passed
            // over silently.
            if (!trim_blanks(name).empty())
                table.unknown_columns.emplace_back(trim_blanks(name));
            continue;
        }
        std::optional<std::size_t>& at = position[static_cast<std::size_t>(*column)];
        // Also catches two different spellings of one column, because positions are kept by column
        // and not by name.
        if (at)
            throw format_error("Die Spalte »" + std::string(trim_blanks(name)) +
                               "« steht zweimal in der Kopfzeile der Tabelle.\rLöschen oder "
                               "benennen Sie eine der beiden Spalten um.");
        at = i;
    }
    if (!position[static_cast<std::size_t>(table_column::number)])
        throw header_refusal("Die Kopfzeile der Tabelle nennt keine Spalte »Nummer«.");
    bool past_header = false;
    for (csv_record& record : read_csv(text.utf8, separator)) {
        if (!past_header) {
            // The text is read again from the start, so blank rows before the header and the
            // header itself are passed over until its line number is met.
            past_header = record.line == header->line;
            continue;
        }
        if (is_blank(record.fields))
            continue;
        table_row row{record.line, {}};
        // A column the header lacks stays without a value, while a row too short for a column it
        // names gets an empty text there. With three columns and the row "302;Brot" the third
        // value is "".
        for (std::size_t c = 0; c < table_column_count; ++c)
            if (position[c])
                row.values[c] =
                    *position[c] < record.fields.size() ? record.fields[*position[c]] : "";
        table.rows.push_back(std::move(row));
    }
    return table;
}

std::size_t table_plan::count(row_verdict v) const {
    return static_cast<std::size_t>(
        std::count_if(rows.begin(), rows.end(), [v](const row_plan& r) { return r.verdict == v; }));
}

table_plan plan_table_import(const product_table& table, const line_list& products,
                             const list_lines& category_entries, const std::string& table_folder) {
    planner p(products, category_entries, table_folder);
    table_plan plan{{}, table.unknown_columns};
    plan.rows.reserve(table.rows.size());
    // The order of the rows decides which of two equal numbers is kept and which is refused.
    for (const table_row& row : table.rows)
        plan.rows.push_back(p.plan(row));
    return plan;
}

// Clears whatever the row would have caused, so a refused row brings no category or picture with
// it. Its line, number and record stay as they are.
void refuse_row(row_plan& row, std::string reason) {
    row.verdict = row_verdict::refused;
    row.reason = std::move(reason);
    row.changed.clear();
    row.new_category.reset();
    row.picture_path.clear();
}

std::vector<category_record> categories_to_create(const table_plan& plan) {
    std::vector<category_record> made;
    std::set<std::string> numbers;
    // Refused rows are tested before the number is inserted, so they cannot keep a later valid row
    // from bringing the category. Each number appears once, in the order of its first accepted
    // row.
    for (const row_plan& row : plan.rows)
        if (row.verdict != row_verdict::refused && row.new_category &&
            numbers.insert(row.new_category->number).second)
            made.push_back(*row.new_category);
    return made;
}

std::string row_verdict_text(const row_plan& row) {
    switch (row.verdict) {
    case row_verdict::added:
        return "neu";
    case row_verdict::unchanged:
        return "unverändert";
    case row_verdict::refused:
        return "Fehler: " + row.reason;
    case row_verdict::changed:
        break;
    }
    // Two changed columns a and b give "geändert: a, b".
    std::string text = "geändert:";
    for (std::size_t i = 0; i < row.changed.size(); ++i)
        text += (i ? ", " : " ") + std::string(row.changed[i]);
    return text;
}

std::string table_plan_summary(const table_plan& plan) {
    const std::size_t refused = plan.count(row_verdict::refused);
    std::string text = std::to_string(plan.count(row_verdict::added)) + " neu, " +
                       std::to_string(plan.count(row_verdict::changed)) + " geändert, " +
                       std::to_string(plan.count(row_verdict::unchanged)) + " unverändert, " +
                       std::to_string(refused) + " mit Fehler.";
    if (refused > 0)
        text += refused == 1 ? "\rDie Zeile mit Fehler wird nicht übernommen."
                             : "\rDie " + std::to_string(refused) +
                                   " Zeilen mit Fehler werden nicht übernommen.";
    if (!plan.unknown_columns.empty()) {
        text += "\rNicht bekannte Spalten, übergangen:";
        // Column names are still UTF-8 from the table, while the category texts below are record
        // fields and need converting.
        for (std::size_t i = 0; i < plan.unknown_columns.size(); ++i)
            text += (i ? ", »" : " »") + plan.unknown_columns[i] + "«";
    }
    const std::vector<category_record> made = categories_to_create(plan);
    if (!made.empty()) {
        text += "\rNeue Kategorien:";
        for (std::size_t i = 0; i < made.size(); ++i)
            text += (i ? ", " : " ") + cp1252_to_utf8(made[i].number) + " " +
                    cp1252_to_utf8(made[i].name);
    }
    return text;
}

std::string table_reading_text(const product_table& table) {
    const char* encoding = "";
    switch (table.encoding) {
    case table_encoding::utf8_with_mark:
        encoding = "UTF-8 mit Byte-Order-Mark";
        break;
    case table_encoding::utf8:
        encoding = "UTF-8";
        break;
    case table_encoding::utf16:
        encoding = "UTF-16";
        break;
    case table_encoding::cp1252:
        encoding = "Windows-1252";
        break;
    }
    // A tab would be invisible between the quotation marks, so it is named instead.
    const std::string separator = table.separator == '\t'
                                      ? std::string("Tabulator")
                                      : "»" + std::string(1, table.separator) + "«";
    return std::string("Gelesen als ") + encoding + ", Trennzeichen " + separator;
}

} // namespace korvana
