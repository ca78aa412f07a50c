/*
 * Checks the product table in both directions. write_product_table turns records into separated
 * text; read_product_table parses such text, and plan_table_import compares its rows with the
 * current products and categories and gives each row a verdict. The tests go through
 * row_verdict_text, so they fix the German wording as well as the decision. Records hold
 * Windows-1252 bytes while the export is UTF-8, so the expected bytes differ between the two
 * sides. The categories are shared by all tests, but each call of products() builds a new list.
 */
#include "catalogue/product_table.h"

#include "store/error.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvana::test {
namespace {

const line_list categories{std::vector<std::string>{"1|Kerzen", "2|Seife"}};
// Built from categories, so it must stay below it: objects in one source file are initialised from
// top to bottom.
const list_lines category_entries(categories, record_kind::category);

// Each record carries a difficulty for the table: 101 has the separator in its description, 102
// has quotes in its name, and 103 points to category 9, which does not exist.
line_list products() {
    return line_list(std::vector<std::string>{
        "101|Kerze rot|Rot; 20 cm|1|20 cm|12,50 \x80|19%",
        "102|Seife \"Rose\"|Duft|2|100 g|3,90 \x80|19%",
        "103|Ohne|Kategorie fehlt|9|1|1,00 \x80|7%",
    });
}

std::string header() {
    return table_header_text() + "\r\n";
}

// The last argument is the folder a bare picture name is joined to: "bild.jpg" becomes
// "/tabelle/bild.jpg".
table_plan plan_of(const std::string& table, const line_list& list = products()) {
    return plan_table_import(read_product_table(table), list, category_entries, "/tabelle/");
}

// Gives the message of the refusal, or a fixed text if the table was accepted, so a table accepted
// by mistake fails the search for the expected words and shows why. Exceptions of other types pass
// through and fail the test.
std::string refusal_of(const std::string& table) {
    try {
        read_product_table(table);
    } catch (const error& e) {
        return e.what();
    }
    return "(not refused)";
}

TEST(product_table, the_export_has_the_header_the_category_names_and_the_pictures) {
    // The callback alone decides the picture column, here "ja" for 102. A cell with the separator
    // or a quote is quoted and its inner quotes are doubled; the unknown category 9 gets an empty
    // name instead of stopping the export.
    const std::string table =
        write_product_table(products(), categories, category_entries,
                            [](std::string_view number) { return number == "102"; });
    EXPECT_EQ(table, "\xEF\xBB\xBF"
                     "Nummer;Name;Beschreibung;Kategorie;Kategoriename;Ma\xC3\x9F;Preis;"
                     "Mehrwertsteuer;Bild\r\n"
                     "101;Kerze rot;\"Rot; 20 cm\";1;Kerzen;20 cm;12,50 \xE2\x82\xAC;19%;nein\r\n"
                     "102;\"Seife \"\"Rose\"\"\";Duft;2;Seife;100 g;3,90 \xE2\x82\xAC;19%;ja\r\n"
                     "103;Ohne;Kategorie fehlt;9;;1;1,00 \xE2\x82\xAC;7%;nein\r\n");
}

TEST(product_table, an_exported_table_reads_back_as_unchanged) {
    // Each product claims a picture here, which shows that the exported "ja" is not taken for a
    // change when read back.
    const std::string table = write_product_table(products(), categories, category_entries,
                                                  [](std::string_view) { return true; });
    const table_plan plan = plan_of(table);
    ASSERT_EQ(plan.rows.size(), 3u);
    for (const row_plan& row : plan.rows)
        EXPECT_EQ(row_verdict_text(row), "unverändert") << row.line;
    EXPECT_TRUE(plan.unknown_columns.empty());
}

TEST(product_table, headers_match_without_case_order_or_blanks_and_separators_are_found) {
    // The three tables carry the same change in different dress. MASS must match Maß, the comma
    // table has to quote its price because of the decimal comma, and the last one is not valid
    // UTF-8, so its bytes 0xDF and 0x80 are read as ß and €.
    const struct {
        std::string table;
        char separator;
    } cases[] = {
        {"preis;NUMMER; Ma\xC3\x9F ;Notiz\r\n2,00 \xE2\x82\xAC;101;30 cm;x\r\n", ';'},
        {"Preis,Nummer,MASS,Notiz\n\"2,00 \xE2\x82\xAC\",101,30 cm,x\n", ','},
        {"Preis\tNummer\tMa\xDF\tNotiz\r\n2,00 \x80\t101\t30 cm\tx\r\n", '\t'}, // Windows-1252
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        const product_table table = read_product_table(c.table);
        EXPECT_EQ(table.separator, c.separator);
        EXPECT_EQ(table.unknown_columns, std::vector<std::string>{"Notiz"});
        const table_plan plan = plan_table_import(table, products(), category_entries, "/tabelle/");
        ASSERT_EQ(plan.rows.size(), 1u);
        // Changed fields are named in the order of the export header, not of the table, where
        // Preis comes first.
        EXPECT_EQ(row_verdict_text(plan.rows[0]), "geändert: Maß, Preis");
        EXPECT_EQ(plan.rows[0].record.price, "2,00 \x80");
        EXPECT_EQ(plan.rows[0].record.name, "Kerze rot"); // a column it lacks stays
    }
}

TEST(product_table, a_table_without_its_header_is_refused_saying_what_is_expected) {
    // A data row in place of the header, an empty text, and a header without the number column,
    // which no table can do without.
    for (const std::string& table : {std::string("101;Kerze;Rot;1;20 cm;12,50;19%\r\n"),
                                     std::string(), std::string("Name;Preis\r\nKerze;1,00\r\n")}) {
        const std::string why = refusal_of(table);
        EXPECT_NE(why.find(table_header_text()), std::string::npos) << why;
    }
    // Names are compared without case, so "Preis" and "preis" are one column given twice.
    EXPECT_NE(refusal_of("Nummer;Preis;preis\r\n").find("zweimal"), std::string::npos);
}

TEST(product_table, rows_are_classified_by_the_dialog_rules) {
    const std::string table =
        header() +
        "101;Kerze rot;\"Rot; 20 cm\";1;Kerzen;20 cm;12,50 \xE2\x82\xAC;19%;ja\r\n" // line 2
        "102;;;;;;4,20 \xE2\x82\xAC;;\r\n"                                          // 3
        "200;Docht;\"Baumwolle\r\n\r\nlang\";1;;1 m;0,50 \xE2\x82\xAC;19%;\r\n"     // 4-6
        "201;Wachs;Bienen;7;Wachse;1 kg;9,00;7%;bild.jpg\r\n"                       // 7
        "202;Form;Silikon;7;;1;5,00;7%;\r\n"                                        // 8
        ";Ohne Nummer;x;1;;1;1;1;\r\n"                                              // 9
        "200;Docht;x;1;;1;1;1;\r\n"                                                 // 10
        "203;Halter;x;8;;1;1;1;\r\n"                                                // 11
        "204;Halter|gross;x;1;;1;1;1;\r\n"                                          // 12
        "205;Leer;x;1;;1;;1;\r\n"                                                   // 13
        "a/b;Bild;x;1;;1;1;1;/bilder/a.jpg\r\n"                                     // 14
        ";;;;;;;;\r\n"                                                              // skipped
        "103;Ohne;Kategorie fehlt;9;;1;2,00 \xE2\x82\xAC;7%;\r\n";                  // 16
    const table_plan plan = plan_of(table);
    const struct {
        std::size_t line;
        std::string verdict;
    } expected[] = {
        {2, "unverändert"},     // "ja" names no picture to take
        {3, "geändert: Preis"}, // an empty cell keeps its field
        {4, "neu"},
        {7, "neu"},
        {8, "neu"},
        {9, "Fehler: Nummer fehlt"},
        {10, "Fehler: Die Produktnummer »200« steht schon in Zeile 4"},
        {11, "Fehler: Die Kategorie »8« gibt es nicht; für eine neue Kategorie fehlt ihr Name "
             "in der Spalte »Kategoriename«"},
        {12, "Fehler: Das Zeichen | darf im Feld »Name« nicht vorkommen"},
        {13, "Fehler: »Preis« ist leer"},
        {14, "Fehler: Die Produktnummer »a/b« kann nicht als Name einer Bilddatei dienen"},
        {16, "geändert: Preis"}, // its missing category is not its change
    };
    ASSERT_EQ(plan.rows.size(), std::size(expected));
    for (std::size_t i = 0; i < plan.rows.size(); ++i) {
        SCOPED_TRACE(expected[i].line);
        EXPECT_EQ(plan.rows[i].line, expected[i].line);
        EXPECT_EQ(row_verdict_text(plan.rows[i]), expected[i].verdict);
    }
    EXPECT_EQ(plan.count(row_verdict::refused), 6u);
    // Line breaks are joined as the description box joins its lines.
    EXPECT_EQ(plan.rows[2].record.descr, "Baumwolle lang");
    EXPECT_EQ(plan.rows[3].picture_path, "/tabelle/bild.jpg");
    // The category name from the table is not part of the product record; it only serves to create
    // category 7.
    EXPECT_EQ(join_product_record(plan.rows[3].record), "201|Wachs|Bienen|7|1 kg|9,00|7%");
    // The second row of category 7 takes the one the first creates.
    EXPECT_EQ(categories_to_create(plan), (std::vector<category_record>{{"7", "Wachse"}}));
    row_plan dropped = plan.rows[3];
    refuse_row(dropped, "kein JPEG");
    table_plan without{{plan.rows[4], dropped}, {}};
    EXPECT_EQ(categories_to_create(without), (std::vector<category_record>{{"7", "Wachse"}}));
    EXPECT_EQ(row_verdict_text(dropped), "Fehler: kein JPEG");
}

TEST(product_table, a_number_two_products_share_is_refused) {
    line_list twice = products();
    // The blank after 101 does not make it another number. With two products to choose from, the
    // row cannot tell which one it means and is refused.
    twice.add("101 |Zweite|x|1|1|1|1");
    const table_plan plan = plan_of(header() + "101;;;;;;2,00;;\r\n", twice);
    EXPECT_EQ(row_verdict_text(plan.rows[0]), "Fehler: Mehrere Produkte haben die Nummer »101«");
}

} // namespace
} // namespace korvana::test
