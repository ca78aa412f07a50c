// The lines of a list box: start-up lines read from the record lines they
// view, lines put later as given, and the records' bytes kept alive.

#include "catalogue/list_lines.h"

#include "catalogue/records.h"
#include "file_helpers.h"
#include "line_helpers.h"
#include "store/error.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <memory>

namespace korvana::test {
namespace {

using lines = std::vector<std::string>;

std::string spaces(int n) {
    return std::string(static_cast<std::size_t>(n), ' ');
}

TEST(list_lines, start_up_lines_mix_with_lines_put_later_in_order) {
    const line_list records({"1|Tisch|d|2|s|p|m", "22|Stuhl", "3|Bank|d"});
    list_lines box = product_list_lines(records);
    box.put(1, "22       Sessel"); // as a dialog builds it
    box.insert(0, "0        Neu");
    box.erase(3);
    box.add("9        Hinten");
    EXPECT_EQ(lines_of(box), (lines{"0        Neu", "1" + spaces(8) + "Tisch", "22       Sessel",
                                    "9        Hinten"}));
    EXPECT_THROW((void)box.get(4), error);
    EXPECT_THROW(box.insert(5, "x"), error);
    EXPECT_THROW(box.erase(-1), error);
    EXPECT_EQ(box.count(), 4);
}

TEST(list_lines, keys_are_the_category_keys_of_the_lines_read) {
    const line_list records({"12|Schuhe", "A 1|Honig", "|Leer", "Ohne Strich", "1|A|B", " 3|x"});
    list_lines box = category_list_lines(records);
    box.add("123456789Wachs"); // dialog form of a long number: no space
    box.add("7        Neu");
    box.add("");
    for (const record_kind kind : {record_kind::category, record_kind::product}) {
        const list_lines lines = kind == record_kind::category ? box : list_lines(records, kind);
        for (int i = 0; i < lines.count(); ++i)
            EXPECT_EQ(lines.key(i), category_key_of(lines.get(i))) << lines.get(i);
    }
    EXPECT_EQ(box.key(1), "A");
    EXPECT_EQ(box.key(6), "123456789Wachs");
}

TEST(list_lines, same_compares_the_lines_as_they_read) {
    const list_lines products = product_list_lines(
        line_list({"1|Tisch|alt|1|s|p|m", "1|Tisch|neu|2|s|p|m", "2|Tisch", "1|A|B"}));
    const list_lines categories = category_list_lines(line_list({"1|Tisch", "1|A|B"}));
    const list_lines built{"1        Tisch", "1        Tisc", "2        Tisch"};
    const struct {
        const list_lines& a;
        int i;
        const list_lines& b;
        int j;
        bool same;
    } cases[] = {
        {products, 0, products, 1, true},    // other fields, the same number and name
        {products, 0, products, 2, false},   // another number
        {products, 2, built, 2, true},       // a record line and the line it gives
        {products, 0, built, 1, false},      //
        {categories, 0, products, 0, true},  // other kinds and texts, the same line
        {categories, 1, products, 3, false}, // the same text, read by kind
        {categories, 0, built, 0, true},     //
        {built, 0, built, 1, false},         //
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a.same(c.i, c.b, c.j), c.same) << c.a.get(c.i) << " / " << c.b.get(c.j);
        EXPECT_EQ(c.a.same(c.i, c.b, c.j), c.a.get(c.i) == c.b.get(c.j));
    }
}

TEST(list_lines, outlive_the_records_they_were_built_from) {
    test::temp_folder dir;
    test::write_bytes(dir.file("categories.dat"), "1|Kerzen\r\n2|Seifen\r\n");
    auto records = std::make_unique<line_list>(load_record_lines(dir.file("categories.dat")));
    records->put(1, "2|Eigen");
    const list_lines box = category_list_lines(*records);
    const list_lines copy = box;
    records->put(1, "2|Anders");
    test::write_bytes(dir.file("categories.dat"), "7|Neu\r\n");
    records->load_lines(dir.file("categories.dat"));
    records.reset();
    const lines expected{"1" + spaces(8) + "Kerzen", "2" + spaces(8) + "Eigen"};
    EXPECT_EQ(lines_of(box), expected);
    EXPECT_EQ(lines_of(copy), expected);
}

} // namespace
} // namespace korvana::test
