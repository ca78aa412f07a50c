// A record list that start-up could not load: the offer to take the shop's
// list, and the question before saving the list while it is still empty.

#include "main_form_fixture.h"
#include "message_helpers.h"

#include "shop/script_files.h"
#include "widgets/list_box_view.h"

#include <QPushButton>

#include <filesystem>

namespace korvana::test {
namespace {

// Puts shop lists in the data folder, spoils a working copy in the program folder, starts the form
// and then looks at the boxes, the lists in memory and the files on disk. A failed load leads to
// an offer during start(); accepting it fills the list and marks it unsaved, while cancelling
// leaves it empty, so that a later save has to be confirmed. Answers are given through
// ui.confirm_answers before the step that asks, and a question without an answer counts as Cancel.
const line_list shop_products{
    {"K1|Kerze|Handgezogen|1|20 cm|4,90|19", "S1|Seife|Sol|1|80 g|2,90|7"}};
const line_list shop_categories{{"1|Kerzen"}};

// The offer counts the records in the shop's script, so this text depends on shop_products holding
// two records. The categories text below has the singular "1 Kategorie" because shop_categories
// holds one.
const std::string products_offer =
    "Die Datei products.dat konnte nicht gelesen werden. Im Shop steht aber eine Produktliste mit "
    "2 Produkten (products.js). Soll sie übernommen werden?";
const std::string categories_offer =
    "Die Datei categories.dat konnte nicht gelesen werden. Im Shop steht aber eine Kategorienliste "
    "mit 1 Kategorie (categories.js). Soll sie übernommen werden?";
// Asked at saving, not at the start, and only while the list that failed to load is still empty.
const std::string products_question =
    "Die Produktliste wurde beim Start nicht geladen. Wenn Sie jetzt speichern, enthält der Shop "
    "keine Produkte mehr. Trotzdem speichern?";
const std::string categories_question =
    "Die Kategorienliste wurde beim Start nicht geladen. Wenn Sie jetzt speichern, enthält der "
    "Shop keine Kategorien mehr. Trotzdem speichern?";

class unloaded_lists_test : public main_form_test {
protected:
    // Prepares both lists on the shop side but only the categories' working copy. The state of
    // products.dat is left to the tests, which must settle it before they call start().
    unloaded_lists_test() {
        write_config(data_folder(), "100", "80");
        write_shop_list(product_script, shop_products);
        write_shop_list(category_script, shop_categories);
        write_bytes(program.file("categories.dat"), join_lines(shop_categories));
    }

    // Builds the script from the header and the records, so a test can replace a list by calling
    // this again. The path is passed to known_to_the_program after the file has been written.
    void write_shop_list(const array_script& script, const line_list& records) {
        const std::string path = data_folder() + std::string(script.script_file);
        array_script_lines(script.header, records).save_lines(path);
        known_to_the_program(path);
    }
    std::string shop_file(const array_script& script) const {
        return read_bytes(data_folder() + std::string(script.script_file));
    }
    // A folder in place of the working copy: it exists but cannot be read.
    void make_unreadable(const char* working_copy) {
        // The file has to go first, since a directory cannot be created over it. remove() also
        // deletes an empty directory, so a second call for the same name works too.
        std::filesystem::remove(native_path(program.file(working_copy)));
        std::filesystem::create_directory(native_path(program.file(working_copy)));
    }
    // Gives only the first line of the error box; the tests cut the shown text down to its first
    // line before comparing.
    std::string open_error(const char* working_copy) const {
        return "Cannot open file " + program.file(working_copy);
    }
    std::vector<std::string> confirmations() const { return ui.texts_of(shown_box::confirm); }
};

TEST_F(unloaded_lists_test, ok_on_the_offer_takes_the_shop_list_unsaved_and_writes_nothing) {
    make_unreadable("products.dat");
    const std::string published = shop_file(product_script);
    // Set before start() because the offer appears while the form is starting.
    ui.confirm_answers = {true};
    start();

    ASSERT_EQ(ui.boxes.size(), 2u); // the error box first, then the offer
    EXPECT_EQ(ui.boxes[0].kind, shown_box::error);
    EXPECT_EQ(first_line(ui.boxes[0].text), open_error("products.dat"));
    EXPECT_EQ(ui.boxes[1].kind, shown_box::confirm);
    EXPECT_EQ(ui.boxes[1].text, products_offer);
    EXPECT_EQ(form->product_lines, shop_products);
    // The number is padded to nine columns: "K1" is followed by seven spaces, a one-digit category
    // number by eight.
    EXPECT_EQ(form->listbox_products->entries(),
              (std::vector<std::string>{"K1       Kerze", "S1       Seife"}));
    // The list now exists in memory but not in the working copy, so it counts as unsaved until the
    // save further down.
    EXPECT_TRUE(form->unsaved.has(content::products));
    EXPECT_FALSE(form->unsaved.has(content::categories));
    EXPECT_EQ(shop_file(product_script), published);
    EXPECT_TRUE(std::filesystem::is_directory(native_path(program.file("products.dat"))));

    // The list is no longer empty: its save asks nothing.
    std::filesystem::remove(native_path(program.file("products.dat")));
    form->button_products_save->click();
    // The one confirmation is the offer from the start; the save added none.
    EXPECT_EQ(confirmations().size(), 1u);
    EXPECT_EQ(read_bytes(program.file("products.dat")), join_lines(shop_products));
    EXPECT_FALSE(form->unsaved.has(content::products));
}

// The marks count the list taken over, not the empty one it replaced.
TEST_F(unloaded_lists_test, the_list_taken_over_shows_its_warning_marks) {
    // K1 and k1 differ only in case and still count as the same product number. The second record,
    // index 1, is checked for the mark naming k1, and S1 at index 2 must have none.
    write_shop_list(product_script, line_list{{"K1|Kerze|a|1|b|1,00|19", "k1|Kerze|a|1|b|1,00|19",
                                               "S1|Seife|a|1|b|1,00|19"}});
    make_unreadable("products.dat");
    ui.confirm_answers = {true};
    start();
    ASSERT_EQ(form->listbox_products->count(), 3);
    EXPECT_TRUE(form->listbox_products->any_marks());
    EXPECT_EQ(form->listbox_products->mark_of(1).toStdString(),
              "Die Produktnummer k1 hat auch ein anderes Produkt.");
    EXPECT_TRUE(form->listbox_products->mark_of(2).isEmpty());
}

TEST_F(unloaded_lists_test, the_offer_names_the_categories_and_a_single_record) {
    make_unreadable("categories.dat");
    ui.confirm_answers = {true};
    start();
    // Exactly one error: the products' working copy was readable and loaded without complaint.
    EXPECT_EQ(first_lines(ui.errors()), std::vector<std::string>{open_error("categories.dat")});
    EXPECT_EQ(confirmations(), std::vector<std::string>{categories_offer});
    EXPECT_EQ(form->category_lines, shop_categories);
    EXPECT_EQ(form->listbox_categories->entries(), std::vector<std::string>{"1        Kerzen"});
    EXPECT_TRUE(form->unsaved.has(content::categories));
}

// A missing working copy ends the loading with the error box as well.
TEST_F(unloaded_lists_test, after_cancel_saving_the_empty_list_asks_until_a_save_succeeds) {
    std::filesystem::remove(native_path(program.file("products.dat")));
    const std::string published = shop_file(product_script);
    start();
    EXPECT_EQ(confirmations(), std::vector<std::string>{products_offer}); // answered Cancel
    EXPECT_EQ(form->product_lines.count(), 0);
    EXPECT_EQ(form->listbox_products->count(), 0);
    EXPECT_FALSE(form->unsaved.any());

    // An entry added and deleted again: the list is empty and marked.
    form->product_lines.add("N|Neu|d|1|s|p|m");
    form->listbox_products->add("N        Neu");
    form->listbox_products->select(0);
    form->button_products_delete->click();
    ASSERT_EQ(form->product_lines.count(), 0);
    ASSERT_TRUE(form->unsaved.has(content::products));

    // Drops the error and the offer from the start, so the confirmations below count from zero.
    ui.clear_boxes();
    form->button_products_save->click(); // Cancel
    EXPECT_EQ(confirmations(), std::vector<std::string>{products_question});
    EXPECT_EQ(shop_file(product_script), published);
    EXPECT_FALSE(std::filesystem::exists(native_path(program.file("products.dat"))));
    EXPECT_TRUE(form->unsaved.has(content::products));

    ui.confirm_answers = {true};
    form->button_products_save->click();
    // One question for the cancelled save and one for the confirmed save.
    EXPECT_EQ(confirmations().size(), 2u);
    // With no records the script is only its opening and closing lines, while the working copy has
    // no frame and becomes an empty file.
    EXPECT_EQ(shop_file(product_script), "prod=new Array(\r\n);\r\n");
    EXPECT_EQ(read_bytes(program.file("products.dat")), "");
    EXPECT_FALSE(form->unsaved.has(content::products));

    // The save before succeeded, so the failed load no longer matters: the list is still empty,
    // yet the count stays at two.
    form->button_products_save->click();
    EXPECT_EQ(confirmations().size(), 2u);
    EXPECT_TRUE(ui.errors().empty());
}

// The products load although the categories could not: only the categories
// ask whether the empty list may be saved (the products then ask about their
// missing category).
TEST_F(unloaded_lists_test, an_unreadable_list_leaves_the_other_loaded) {
    make_unreadable("categories.dat");
    write_bytes(program.file("products.dat"), join_lines(shop_products));
    start();
    EXPECT_EQ(confirmations(), std::vector<std::string>{categories_offer});
    EXPECT_EQ(form->product_lines, shop_products);

    const std::string categories_js = shop_file(category_script);
    form->button_categories_save->click();
    form->button_products_save->click();
    // In order: the offer at the start, the question about the empty categories, and the question
    // about faulty products. None was given an answer, so each was cancelled.
    ASSERT_EQ(confirmations().size(), 3u);
    EXPECT_EQ(confirmations()[1], categories_question);
    // rfind with position 0 can match only at the very beginning, which makes this a test for the
    // prefix.
    EXPECT_EQ(confirmations()[2].rfind("Diese Produkte haben einen Fehler:", 0), 0u);
    EXPECT_EQ(shop_file(category_script), categories_js);
    EXPECT_EQ(read_bytes(program.file("products.dat")), join_lines(shop_products));
    // The error is the one for categories.dat at the start; the cancelled saves add none.
    EXPECT_EQ(ui.errors().size(), 1u);
}

// Each case breaks one thing the offer needs: a data folder, the script file, records in it, or
// the expected array form. The load error must still appear, but alone.
TEST_F(unloaded_lists_test, no_offer_without_a_shop_list_to_take) {
    struct no_offer {
        const char* name;
        std::function<void()> prepare;
    };
    const no_offer cases[] = {
        {"no data folder", [&] { write_config("", "100", "80"); }},
        {"no products.js",
         [&] { std::filesystem::remove(native_path(data_folder() + "products.js")); }},
        {"no records", [&] { write_shop_list(product_script, line_list()); }},
        {"another shape", [&] { write_bytes(data_folder() + "products.js", "var x=1;\r\n"); }},
    };
    for (const no_offer& c : cases) {
        SCOPED_TRACE(c.name);
        // Restores the full setup in which the offer would appear, because the case before may
        // have emptied the configuration or removed the script. prepare() then spoils one part, so
        // it has to run after these lines and before start().
        write_config(data_folder(), "100", "80");
        write_shop_list(product_script, shop_products);
        make_unreadable("products.dat");
        c.prepare();
        ui.clear_boxes();
        start();
        EXPECT_EQ(first_lines(ui.errors()), std::vector<std::string>{open_error("products.dat")});
        EXPECT_TRUE(confirmations().empty());
        EXPECT_EQ(form->product_lines.count(), 0);
    }
}

// An empty list alone is no reason to ask. Here both working copies could be read, so the same
// empty saves that need confirming after a failed load go straight through.
TEST_F(unloaded_lists_test, after_a_normal_start_an_empty_list_is_saved_without_a_question) {
    write_bytes(program.file("categories.dat"), "");
    start();
    ASSERT_TRUE(ui.boxes.empty());
    form->button_products_save->click();
    form->button_categories_save->click();
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(shop_file(product_script), "prod=new Array(\r\n);\r\n");
    EXPECT_EQ(shop_file(category_script), "cat=new Array(\r\n);\r\n");
}

// A NUL in a working copy: the start says where and what is left out, the
// list holds the lines before it, and its first save asks, naming them.
TEST_F(unloaded_lists_test, a_nul_in_the_products_is_reported_and_their_first_save_asks) {
    const std::string lines = join_lines(shop_products);
    write_bytes(program.file("products.dat"),
                lines + std::string("K2|Kerze|Sol|1|80 g|2,90|7\0 Rest\r\n", 34) + lines + lines);
    start();
    const std::string where = "in Zeile 3 ein Nullzeichen";
    ASSERT_EQ(ui.errors().size(), 1u);
    EXPECT_EQ(ui.errors()[0], "Die Datei products.dat enthält " + where +
                                  ". Geladen wurde nur, was davor steht: der Rest von Zeile 3 "
                                  "und die 4 Zeilen danach wurden nicht geladen.");
    EXPECT_EQ(form->product_lines.count(), 3); // the two, and K2 up to the NUL
    const std::string question =
        "Die Datei products.dat wurde beim Start nur bis zum Nullzeichen in Zeile 3 geladen. Wenn "
        "Sie jetzt speichern, fallen der Rest von Zeile 3 und die 4 Zeilen danach weg, im Shop "
        "wie in der Arbeitskopie. Trotzdem speichern?";
    // Taken before the first save to show that Cancel leaves the shop's script as it was.
    const std::string published = shop_file(product_script);
    form->button_products_save->click(); // Cancel
    EXPECT_EQ(confirmations(), std::vector<std::string>{question});
    EXPECT_EQ(shop_file(product_script), published);
    ui.confirm_answers = {true};
    form->button_products_save->click();
    // The confirmed save makes the loss final: K2 ends where the NUL stood, and the four lines
    // after it are gone.
    EXPECT_EQ(read_bytes(program.file("products.dat")), lines + "K2|Kerze|Sol|1|80 g|2,90|7\r\n");
    form->button_products_save->click(); // saved once: no more question
    EXPECT_EQ(confirmations().size(), 2u);
}

} // namespace
} // namespace korvana::test
