// The main window and a shop whose files were changed outside it: the offer
// to import after a folder is chosen and at start-up, and the question before
// a save replaces such a file, Cancel writing nothing.

#include "products_fixture.h"
#include "shop_fixture.h"

#include "shop/shop_file_check.h"
#include "tabs/text_rows.h"

#include <QPlainTextEdit>

#include <QPushButton>

#include <filesystem>
#include <map>

namespace korvana::test {
namespace {

namespace fs = std::filesystem;

const std::string import_question_start = "Möchten Sie die Shopdaten wirklich";

std::string outside_question(const std::string& name) {
    return "Die Datei " + name +
           " wurde außerhalb der Verwaltung geändert. Trotzdem überschreiben?";
}

// The demo's lists in the working copies; the owner's own shop elsewhere.
class shop_changes_test : public products_test {
protected:
    temp_folder own;
    shop_content own_content;

    shop_changes_test() {
        own_content.products = line_list({"K9|Meine eigene Kerze|Bienenwachs|1|20 cm|9,90|19"});
        fs::create_directories(native_path(own.file("data")));
        temp_folder scratch;
        write_shop(own_data(), scratch.path(), own_content);
        fs::remove(native_path(own_data() + std::string(shop_file_states_name)));
    }
    std::string own_data() const { return own.file("data") + native_separator; }

    std::map<std::string, std::string> everything() const {
        auto files = snapshot(own.path());
        files.merge(snapshot(shop.path()));
        files.merge(snapshot(program.path()));
        return files;
    }

    void choose_own_shop() {
        ui.folder_answers.push_back(own_data());
        QTest::mouseClick(form->button_directory, Qt::LeftButton);
    }
    std::vector<std::string> confirmations() const { return ui.texts_of(shown_box::confirm); }
};

TEST_F(shop_changes_test, choosing_another_shop_offers_its_import_and_ok_starts_it) {
    start_with("1|Kerzen\r\n", "D1|Demo-Kerze|d|1|s|1,00|19\r\n");
    click_tab(form->page_options);
    ui.clear_boxes();
    const auto before = everything();

    ui.confirm_answers = {false};
    choose_own_shop();
    EXPECT_EQ(confirmations(), std::vector<std::string>{std::string(other_shop_content_question)});
    EXPECT_EQ(form->data_dir, own_data());

    // OK: the import's own flow, here stopped at its first question.
    ui.clear_boxes();
    ui.confirm_answers = {true, false};
    choose_own_shop();
    const std::vector<std::string> asked = confirmations();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], other_shop_content_question);
    EXPECT_EQ(asked[1].rfind(import_question_start, 0), 0u) << asked[1];
    auto after = everything();
    after.erase(config_path());
    auto expected = before;
    expected.erase(config_path());
    EXPECT_EQ(after, expected);
}

// The evening's scenario: one save without any change must not replace the
// owner's products.js unasked.
TEST_F(shop_changes_test, a_save_asks_before_replacing_a_file_changed_outside) {
    start_with("1|Kerzen\r\n", "D1|Demo-Kerze|d|1|s|1,00|19\r\n");
    click_tab(form->page_options);
    ui.confirm_answers = {false};
    choose_own_shop();
    click_tab(form->page_products);
    ui.clear_boxes();
    const std::string own_products = read_bytes(own_data() + "products.js");
    const std::size_t sets = backup_sets().size();

    save_products(); // Cancel
    EXPECT_EQ(confirmations(), std::vector<std::string>{outside_question("data/products.js")});
    EXPECT_EQ(read_bytes(own_data() + "products.js"), own_products);
    EXPECT_EQ(backup_sets().size(), sets);

    ui.confirm_answers = {true};
    save_products();
    EXPECT_EQ(confirmations().size(), 2u);
    EXPECT_EQ(read_bytes(own_data() + "products.js"),
              join_lines(array_script_lines(product_script.header,
                                            line_list({"D1|Demo-Kerze|d|1|s|1,00|19"}))));
    EXPECT_EQ(backed_up("data/products.js"), own_products);

    // Written by the program now: the next save asks nothing.
    save_products();
    EXPECT_EQ(confirmations().size(), 2u);
    EXPECT_TRUE(ui.errors().empty());
}

// The same shop content counts as the program's own at the first start of a
// program folder without remembered states; a page edited by hand later is
// named, and its Cancel keeps the text unsaved.
TEST_F(shop_changes_test, the_own_shop_asks_nothing_until_a_page_is_edited_by_hand) {
    write_config(own_data(), "100", "80");
    write_shop(own_data(), program.path(), own_content);
    fs::remove(native_path(program.file(std::string(shop_file_states_name))));
    start();
    create_secondary_windows(ui, *form);
    form->offer_shop_import();
    EXPECT_TRUE(ui.boxes.empty());

    write_bytes(own.file("agb.html"), "<body>\r\nvon Hand\r\n<div>\r\n");
    form->offer_shop_import();
    EXPECT_EQ(confirmations(), std::vector<std::string>{std::string(other_shop_content_question)});

    click_tab(form->page_texts);
    form->memo_agb->setPlainText(QStringLiteral("Neue AGB"));
    ui.clear_boxes();
    QTest::mouseClick(form->button_agb, Qt::LeftButton); // Cancel
    EXPECT_EQ(confirmations(), std::vector<std::string>{outside_question("agb.html")});
    EXPECT_EQ(read_bytes(own.file("agb.html")), "<body>\r\nvon Hand\r\n<div>\r\n");
    EXPECT_TRUE(form->unsaved.has(content::agb));

    form->button_welcome->click(); // unchanged since the start: no question
    EXPECT_EQ(confirmations().size(), 1u);
    EXPECT_TRUE(ui.errors().empty());
}

// A list taken over from the shop after its working copy failed to load was
// read there: its save asks nothing.
TEST_F(shop_changes_test, a_shop_list_taken_over_at_start_up_counts_as_read) {
    write_config(own_data(), "100", "80");
    write_bytes(program.file("categories.dat"), "1|Kerzen\r\n");
    fs::remove(native_path(program.file("products.dat")));
    fs::create_directory(native_path(program.file("products.dat"))); // cannot be read
    ui.confirm_answers = {true};
    start();
    ASSERT_EQ(form->product_lines.count(), 1);
    fs::remove(native_path(program.file("products.dat")));
    ui.clear_boxes();
    form->button_products_save->click();
    EXPECT_TRUE(ui.boxes.empty()) << ui.boxes.front().text;
    EXPECT_EQ(read_bytes(program.file("products.dat")), join_lines(own_content.products));
}

} // namespace
} // namespace korvana::test
