// The Products tab and the product dialog through the real windows: openings,
// the create and edit actions with their checks, the picture file, delete,
// move and save, and the marks and the save question for faulty products.

#include "message_helpers.h"
#include "products_fixture.h"

#include "catalogue/records.h"
#include "pictures/jpeg_reader.h"
#include "platform/widget_text.h"

#include <QApplication>

#include <QIcon>
#include <QImage>

#include <cstdio>
#include <map>

#include <jerror.h>
#include <jpeglib.h>

namespace korvana::test {
namespace {

// The category list's rows and keys differ: row 0 has key 1, row 1 key 2 and row 2 key 1 again.
// Tests that pass a row and expect a key, or look for the last equal key, depend on this order.
const std::string categories = "1|Kerzen\r\n2|Seifen\r\n1|Lichter\r\n";
// The fields are number, name, description, category key, size, price and tax rate, split by "|".
// The fourth is a key from the category records, not a row.
const std::string one_product = "5|Kerze|Rot und lang|1|10 cm|4,50|19\r\n";
// The warning of empty fields, naming them in tab order.
std::string incomplete_warning(const std::string& missing) {
    // Boxes separate their lines with \r, so the expected texts here and below use \r and not \n.
    return "Sie haben nicht alle Werte korrekt angegeben\rBitte ausfüllen: " + missing;
}

// Both helpers act on the dialog while it is open, so they belong inside the callback given to
// open_dialog. The tests of the marks build on this class too.
class products_tab : public products_test {
protected:
    // A picture picked in the open dialog: a file of the shop folder.
    void choose_picture(const std::string& bytes) {
        // The name is fixed, so a second pick in the same test would overwrite the first photo.
        const std::string path = shop.file("foto.jpg");
        write_bytes(path, bytes);
        // The path has to be queued before the click, because the click itself runs the picking
        // and takes the answer from this queue.
        ui.picture_answers.push_back(path);
        QTest::mouseClick(dialog().button_image, Qt::LeftButton);
    }
    void fill_new_product() {
        // The category argument is a row: row 1 of the usual categories has key 2, so the stored
        // record ends up with 2. The line break, the umlaut and the euro sign are there to show
        // what storing does to them.
        fill_dialog("42", "Höschen", "Rot\nBaumwolle", 1, "L", "9,90 €", "19 %");
    }
};

// Creating works on the lists in memory: the record and the visible entry are added together when
// the dialog accepts, and the new row becomes the selected one.
TEST_F(products_tab, creates_a_product_from_every_field) {
    start_with(categories, one_product);
    // The callback runs while the dialog is open, and the result tells whether it opened at all.
    // An ASSERT inside the callback leaves only the callback, not the test.
    ASSERT_TRUE(open_dialog(form->button_products_new, [&] {
        Tproduct_form& d = dialog();
        EXPECT_EQ(d.windowTitle(), "Korvana - Produkt erstellen");
        // The dialog shows the same categories in the same order as the Categories tab, so a row
        // means the same category in both.
        EXPECT_EQ(d.listbox_cat->entries(), form->listbox_categories->entries());
        // No category is preselected, so a product cannot get one by oversight; the action refuses
        // until a row is chosen.
        EXPECT_EQ(d.listbox_cat->selected(), -1);
        EXPECT_TRUE(d.checkbox_image->isChecked());
        EXPECT_TRUE(d.edit_image->text().isEmpty());
        EXPECT_EQ(d.focusWidget(), d.edit_number);
        fill_new_product();
        QTest::mouseClick(d.button_new, Qt::LeftButton);
        EXPECT_FALSE(d.isVisible());
    }));
    EXPECT_TRUE(ui.boxes.empty());
    // An entry is the number filled up to nine characters, then the name: "5" gets eight blanks
    // and "42" seven. The strings hold one byte per character, so ö is \xF6.
    EXPECT_EQ(products().entries(),
              (std::vector<std::string>{"5        Kerze", "42       H\xF6schen"}));
    // Row 1 became key 2, the line break became one blank and the euro sign the single byte \x80.
    // Price and tax rate are kept as typed, signs included.
    EXPECT_EQ(records(),
              (std::vector<std::string>{"5|Kerze|Rot und lang|1|10 cm|4,50|19",
                                        "42|H\xF6schen|Rot Baumwolle|2|L|9,90 \x80|19 %"}));
    EXPECT_EQ(products().selected(), 1); // the new entry, scrolled into view
    EXPECT_TRUE(form->button_products_edit->isEnabled());
    // One dialog serves both actions, so the button shown for this opening is hidden again at
    // closing; otherwise the next edit would offer both.
    EXPECT_TRUE(dialog().button_new->isHidden());
    // The picture box was checked, but no photo was picked, so there is nothing to write.
    EXPECT_TRUE(picture_folder_files().empty());
}

// A number of only blanks counts as empty; the focus goes to the first field
// the warning names.
TEST_F(products_tab, refuses_an_empty_field_or_no_category_and_changes_nothing) {
    start_with(categories, one_product);
    // The same dialog object serves every opening, so the reference and the widget pointers in the
    // table can be taken before it is first shown.
    Tproduct_form& d = dialog();
    // Each row empties fields after a complete fill. The expected names follow the tab order, not
    // the order of emptying, and the last column is the field that must get the focus.
    const struct {
        const char* names;
        std::function<void()> make_gap;
        QWidget* first;
    } gaps[] = {
        {"Produktnummer", [&] { d.edit_number->clear(); }, d.edit_number},
        {"Produktnummer", [&] { type_into(d.edit_number, "   "); }, d.edit_number},
        {"Name", [&] { d.edit_name->clear(); }, d.edit_name},
        {"Beschreibung", [&] { d.memo_descr->clear(); }, d.memo_descr},
        {"Kategorie", [&] { d.listbox_cat->select(-1); }, d.listbox_cat},
        {"Maß", [&] { d.edit_size->clear(); }, d.edit_size},
        {"Preis", [&] { d.edit_price->clear(); }, d.edit_price},
        {"Mehrwertsteuer", [&] { d.edit_mwst->clear(); }, d.edit_mwst},
        {"Beschreibung, Kategorie",
         [&] {
             // The category is emptied before the description, yet the warning must name the
             // description first.
             d.listbox_cat->select(-1);
             d.memo_descr->clear();
         },
         d.memo_descr},
        {"Produktnummer, Name, Preis",
         [&] {
             // Emptied in the order price, number, name, but expected as number, name, price.
             d.edit_price->clear();
             type_into(d.edit_number, " ");
             d.edit_name->clear();
         },
         d.edit_number},
    };
    for (const auto& gap : gaps) {
        SCOPED_TRACE(gap.names);
        ui.clear_boxes();
        // The gap is made after the fill, since filling would close it again. A refused click must
        // leave the dialog visible with its action button still there, so that the user can
        // correct the entry.
        ASSERT_TRUE(open_dialog(form->button_products_new, [&] {
            fill_new_product();
            gap.make_gap();
            // Moves the focus away from the number field, where the opening puts it, so that
            // finding it on the first gap shows that the refusal moved it.
            d.edit_mwst->setFocus();
            QTest::mouseClick(d.button_new, Qt::LeftButton);
            EXPECT_TRUE(d.isVisible());
            EXPECT_FALSE(d.button_new->isHidden());
            EXPECT_EQ(d.focusWidget(), gap.first);
        }));
        EXPECT_EQ(ui.warnings(), std::vector<std::string>{incomplete_warning(gap.names)});
        // The list started with one product, so a count other than 1 would mean that a refused
        // product got in.
        EXPECT_EQ(records().size(), 1u);
        EXPECT_EQ(products().count(), 1);
    }
}

// A line break may not reach the record, because products.dat holds one product per line.
TEST_F(products_tab, joins_the_description_lines_with_one_space) {
    start_with(categories, "");
    const std::vector<std::pair<QString, std::string>> cases = {
        {"Rot\nBaumwolle", "Rot Baumwolle"},
        {"\n\n", ""}, // only line breaks: not empty, stored as the empty text
    };
    // A lambda cannot portably capture a structured binding by reference in C++17, hence the copy
    // typed = typed in the capture list.
    for (const auto& [typed, stored] : cases) {
        ASSERT_TRUE(open_dialog(form->button_products_new, [&, typed = typed] {
            // The list's count serves as the number: "0" for the first case and "1" for the
            // second, so the second is not refused as already taken.
            fill_dialog(QString::number(products().count()), "Hemd", typed, 0, "M", "20,00", "19");
            QTest::mouseClick(dialog().button_new, Qt::LeftButton);
        }));
        // Splitting the stored record shows the description alone. The second case gives an empty
        // text, not the two blanks that joining three empty lines would give.
        EXPECT_EQ(split_product_record(records().back()).descr, stored);
    }
    EXPECT_TRUE(ui.boxes.empty());
}

// The category key 1 fits rows 0 and 2 of the dialog's list, and the opening selects row 2.
TEST_F(products_tab, edit_opening_fills_every_field_and_the_last_equal_key_wins) {
    start_with(categories, one_product);
    select_product(0);
    ASSERT_TRUE(open_dialog(form->button_products_edit, [&] {
        Tproduct_form& d = dialog();
        EXPECT_EQ(d.windowTitle(), "Korvana - Produkt editieren");
        // The shared dialog shows the button of the action it was opened for, and the hidden one
        // must not be reachable.
        EXPECT_FALSE(d.button_edit->isHidden());
        EXPECT_TRUE(d.button_new->isHidden());
        EXPECT_EQ(d.edit_number->text(), "5");
        EXPECT_EQ(d.edit_name->text(), "Kerze");
        EXPECT_EQ(d.memo_descr->toPlainText(), "Rot und lang");
        EXPECT_EQ(d.listbox_cat->selected(), 2); // keys 1, 2, 1
        EXPECT_EQ(d.edit_size->text(), "10 cm");
        EXPECT_EQ(d.edit_price->text(), "4,50");
        EXPECT_EQ(d.edit_mwst->text(), "19");
        // No picture file: no picture, "Bild benutzen" unchecked.
        EXPECT_FALSE(d.checkbox_image->isChecked());
        EXPECT_TRUE(d.edit_image->text().isEmpty());
        EXPECT_TRUE(d.image->pixmap().isNull());

        // Enter runs the visible action.
        type_into(d.edit_price, "5,00");
        QTest::keyClick(d.edit_price, Qt::Key_Return);
        EXPECT_FALSE(d.isVisible());
    }));
    EXPECT_TRUE(ui.boxes.empty());
    // Only the price differs from the loaded record. Row 2 was selected instead of row 0, but both
    // have key 1, so the category field comes back as it was.
    EXPECT_EQ(records(), std::vector<std::string>{"5|Kerze|Rot und lang|1|10 cm|5,00|19"});
    EXPECT_EQ(products().entries(), std::vector<std::string>{"5        Kerze"});
    // The edit replaces the entry in place and keeps the row selected, so a next edit needs no new
    // selection.
    EXPECT_EQ(products().selected(), 0);
    EXPECT_TRUE(dialog().button_edit->isHidden());
}

// A price in none of the shop's forms is asked about once, after the other
// checks: Cancel keeps the dialog open at the price, OK takes it as typed.
TEST_F(products_tab, an_unusual_price_is_asked_about_before_create_and_edit) {
    start_with(categories, one_product);
    Tproduct_form& d = dialog();
    // The question quotes the price as it was typed, so each case can build its text from its own
    // input.
    const auto question = [](const std::string& price) {
        return "Der Preis »" + price +
               "« sieht nicht wie ein Preis aus (z. B. 12,50 €). Trotzdem übernehmen?";
    };
    ASSERT_TRUE(open_dialog(form->button_products_new, [&] {
        fill_new_product();
        type_into(d.edit_number, "5"); // taken: refused before the price is asked about
        type_into(d.edit_price, "12.5");
        QTest::mouseClick(d.button_new, Qt::LeftButton);
        EXPECT_EQ(ui.warnings(),
                  std::vector<std::string>{"Die Produktnummer 5 ist schon vergeben."});
        // Removes the warning about the number, so that the boxes counted from here on are the
        // price questions.
        ui.clear_boxes();

        type_into(d.edit_number, "42");
        // Starts from another field, so that the focus found on the price below comes from the
        // cancelled question.
        d.edit_name->setFocus();
        // No answer is queued in confirm_answers, and the question then counts as cancelled.
        QTest::mouseClick(d.button_new, Qt::LeftButton); // Cancel
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(ui.boxes[0].kind, shown_box::confirm);
        EXPECT_EQ(ui.boxes[0].text, question("12.5"));
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.focusWidget(), d.edit_price);
        // The whole price is selected, so the next key typed replaces it.
        EXPECT_EQ(d.edit_price->selectedText(), "12.5");
        EXPECT_EQ(records().size(), 1u);

        // The same click with the same price now goes through: a cancelled question leaves nothing
        // behind that would refuse the price later.
        ui.confirm_answers = {true};
        QTest::mouseClick(d.button_new, Qt::LeftButton);
        EXPECT_FALSE(d.isVisible());
    }));
    EXPECT_EQ(ui.boxes.size(), 2u); // the one question of each click
    EXPECT_EQ(split_product_record(records().back()).price, "12.5");

    ui.clear_boxes();
    // The product just created is the selected one, so the edit of the first product needs its row
    // selected again.
    select_product(0);
    ASSERT_TRUE(open_dialog(form->button_products_edit, [&] {
        type_into(d.edit_price, "ab 5");
        ui.confirm_answers = {true};
        QTest::mouseClick(d.button_edit, Qt::LeftButton);
        EXPECT_FALSE(d.isVisible());
    }));
    EXPECT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, question("ab 5"));
    EXPECT_EQ(records()[0], "5|Kerze|Rot und lang|1|10 cm|ab 5|19");

    // An edit that keeps the stored price asks nothing.
    ui.clear_boxes();
    // Row 0 is still selected after the edit before. Its stored price "ab 5" is as unusual as when
    // it was typed, but it is compared with the stored one and, being unchanged, raises no
    // question.
    ASSERT_TRUE(open_dialog(form->button_products_edit, [&] {
        type_into(d.edit_name, "Stumpen");
        QTest::mouseClick(d.button_edit, Qt::LeftButton);
        EXPECT_FALSE(d.isVisible());
    }));
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(records()[0], "5|Stumpen|Rot und lang|1|10 cm|ab 5|19");
}

// Deleting a category leaves the key in the products that use it. Such a product opens with no
// category selected, and the user has to choose one before the edit is accepted.
TEST_F(products_tab, a_deleted_category_leaves_none_selected_and_the_action_refuses) {
    start_with(categories, "7|Seife|Mild|2|100 g|3,00|7\r\n");
    click_tab(form->page_categories);
    // Row 1 is the category with key 2, the one the product refers to.
    click_entry(*form->listbox_categories, 1);
    ui.confirm_answers = {true}; // the product goes without its category
    QTest::mouseClick(form->button_categories_delete, Qt::LeftButton);
    click_tab(form->page_products);
    // The only box so far is the question about the category in use. It is cleared so that the
    // warnings checked later come from the dialog alone.
    ASSERT_EQ(ui.boxes.size(), 1u);
    ui.clear_boxes();

    select_product(0);
    ASSERT_TRUE(open_dialog(form->button_products_edit, [&] {
        Tproduct_form& d = dialog();
        EXPECT_EQ(d.listbox_cat->count(), 2);
        // Two categories are left, both with key 1, so the product's key 2 matches none and no
        // other category is put in its place.
        EXPECT_EQ(d.listbox_cat->selected(), -1);
        QTest::mouseClick(d.button_edit, Qt::LeftButton);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(ui.warnings(), std::vector<std::string>{incomplete_warning("Kategorie")});
        EXPECT_EQ(records(), std::vector<std::string>{"7|Seife|Mild|2|100 g|3,00|7"});

        // Row 0 has key 1, so the accepted record changes from 2 to 1 in its fourth field.
        click_entry(*d.listbox_cat, 0);
        QTest::mouseClick(d.button_edit, Qt::LeftButton);
        EXPECT_FALSE(d.isVisible());
    }));
    EXPECT_EQ(records(), std::vector<std::string>{"7|Seife|Mild|1|100 g|3,00|7"});
}

// The picture's bytes are read at the opening. When the file has gone by the time the dialog
// accepts, they wait like a new picture and the save writes them as they were read, without
// encoding them again.
TEST_F(products_tab, a_stored_picture_edited_without_a_new_pick_is_written_back_unchanged) {
    // Not of the target size, so encoding it anew would show.
    const std::string stored = solid_jpeg(120, 90, 200, 0, 0);
    write_bytes(picture_path("5"), stored);
    start_with(categories, one_product);
    select_product(0);
    ASSERT_TRUE(open_dialog(form->button_products_edit, [&] {
        Tproduct_form& d = dialog();
        EXPECT_TRUE(d.checkbox_image->isChecked());
        EXPECT_EQ(d.edit_image->text(), path_to_qt(picture_path("5")));
        EXPECT_EQ(d.image->pixmap().size(), QSize(120, 90));
        // The bytes are held in memory: the file comes back even when it is gone.
        std::filesystem::remove(native_path(picture_path("5")));
        QTest::mouseClick(d.button_edit, Qt::LeftButton);
        EXPECT_FALSE(d.isVisible());
    }));
    EXPECT_TRUE(ui.boxes.empty());
    // Accepting the dialog writes no picture; the folder stays empty until the save.
    EXPECT_TRUE(picture_folder_files().empty());
    save_products();
    EXPECT_EQ(read_bytes(picture_path("5")), stored);
}

// The counterpart of the test before: the file is still there with the same bytes, so accepting
// the edit queues nothing and the save leaves the picture alone.
TEST_F(products_tab, an_unchanged_stored_picture_waits_for_nothing) {
    const std::string stored = solid_jpeg(120, 90, 200, 0, 0);
    write_bytes(picture_path("5"), stored);
    start_with(categories, one_product);
    select_product(0);
    ASSERT_TRUE(open_dialog(form->button_products_edit,
                            [&] { QTest::mouseClick(dialog().button_edit, Qt::LeftButton); }));
    EXPECT_TRUE(form->product_pictures.empty());
    save_products();
    EXPECT_EQ(read_bytes(picture_path("5")), stored);
    // Only the two list files were replaced.
    EXPECT_EQ(backed_up("data/img/5.jpg"), "");
    // The backup set holds the list file as it was before the save replaced it.
    EXPECT_EQ(backed_up("Programm/products.dat"), one_product);
}

// Changing 5 to 6 has two effects on the folder, writing 6.jpg and taking 5.jpg away. Both wait
// for the save, so a user who closes without saving still has the picture under the number the
// saved list uses.
TEST_F(products_tab, a_new_number_takes_the_picture_with_it_at_the_save) {
    const std::string stored = solid_jpeg(120, 90, 0, 0, 200);
    write_bytes(picture_path("5"), stored);
    start_with(categories, one_product);
    select_product(0);
    ASSERT_TRUE(open_dialog(form->button_products_edit, [&] {
        type_into(dialog().edit_number, "6");
        QTest::mouseClick(dialog().button_edit, Qt::LeftButton);
    }));
    EXPECT_EQ(split_product_record(records()[0]).number, "6");
    // The record in memory already says 6, while the folder still has the old name.
    EXPECT_EQ(picture_folder_files(), std::vector<std::string>{"5.jpg"});

    save_products();
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(picture_folder_files(), std::vector<std::string>{"6.jpg"});
    EXPECT_EQ(read_bytes(picture_path("6")), stored);
    // The old number's picture is kept in the save's backup set.
    EXPECT_EQ(backed_up("data/img/5.jpg"), stored);
    // After a successful save nothing waits any more; a leftover would be written again by the
    // next save.
    EXPECT_TRUE(form->product_pictures.empty());
}

// The dialog object is reused, so the picture, its path and the check box of product 5 have to be
// reset for a new product. Otherwise product 42 would get a copy of that picture.
TEST_F(products_tab, creating_after_editing_a_product_with_a_picture_writes_no_picture) {
    write_bytes(picture_path("5"), solid_jpeg(100, 80, 0, 200, 0));
    start_with(categories, one_product);
    select_product(0);
    ASSERT_TRUE(open_dialog(form->button_products_edit, [&] {
        // Escape closes without a change.
        type_into(dialog().edit_name, "Anders");
        // The changed name is dropped with the dialog, as the unchanged record below shows.
        QTest::keyClick(dialog().edit_name, Qt::Key_Escape);
        EXPECT_FALSE(dialog().isVisible());
    }));
    EXPECT_EQ(records(), std::vector<std::string>{"5|Kerze|Rot und lang|1|10 cm|4,50|19"});

    ASSERT_TRUE(open_dialog(form->button_products_new, [&] {
        Tproduct_form& d = dialog();
        EXPECT_TRUE(d.edit_image->text().isEmpty());
        EXPECT_TRUE(d.image->pixmap().isNull());
        EXPECT_TRUE(d.checkbox_image->isChecked());
        fill_new_product();
        QTest::mouseClick(d.button_new, Qt::LeftButton);
        EXPECT_FALSE(d.isVisible());
    }));
    EXPECT_EQ(records().size(), 2u);
    // No picture waits for 42 and product 5 keeps its own file.
    EXPECT_EQ(picture_folder_files(), std::vector<std::string>{"5.jpg"});
    EXPECT_TRUE(ui.boxes.empty());
}

// The text has no JPEG start marker, so libjpeg fails on it at once with JERR_NO_SOI. The error is
// reported in a box and the dialog does not open.
TEST_F(products_tab, an_unreadable_stored_picture_stops_the_edit_opening) {
    write_bytes(picture_path("5"), "kein Bild");
    start_with(categories, one_product);
    select_product(0);
    EXPECT_FALSE(open_dialog(form->button_products_edit));
    // The number is taken from libjpeg's own constant, so the expected text follows the library
    // the test is built with.
    EXPECT_EQ(ui.errors(), std::vector<std::string>{"JPEG error #" + std::to_string(JERR_NO_SOI) +
                                                    "\rDie Datei ist kein JPEG-Bild."});
    // The dialog outlives the failed opening, so bytes left in it could end up with another
    // product.
    EXPECT_TRUE(dialog().current_picture.empty());
}

// A JPEG that breaks off can still be decoded in part, so unlike a file that is no JPEG it warns
// and opens. The stored bytes, not the decoded image, are carried on.
TEST_F(products_tab, a_damaged_stored_picture_is_shown_with_a_warning_and_written_back_unchanged) {
    const std::string damaged = truncated_jpeg(encode_jpeg(photo_picture(100, 80)));
    write_bytes(picture_path("5"), damaged);
    start_with(categories, one_product);
    select_product(0);
    ASSERT_TRUE(open_dialog(form->button_products_edit, [&] {
        // The warning is already there when the callback starts, so it belongs to the opening and
        // not to the action.
        EXPECT_EQ(ui.warnings(),
                  std::vector<std::string>{"Das gespeicherte Bild " + picture_path("5") +
                                           " ist beschädigt oder unvollständig. Es wird gezeigt, "
                                           "soweit es lesbar ist, und bleibt unverändert, bis Sie "
                                           "ein neues Bild wählen."});
        EXPECT_EQ(dialog().image->pixmap().size(), QSize(100, 80));
        EXPECT_TRUE(dialog().checkbox_image->isChecked());
        // The new number forces the save to write the picture. With the number unchanged nothing
        // would wait, and the comparison of the bytes would prove little.
        type_into(dialog().edit_number, "6");
        QTest::mouseClick(dialog().button_edit, Qt::LeftButton);
    }));
    save_products();
    EXPECT_EQ(read_bytes(picture_path("6")), damaged);
    EXPECT_EQ(backed_up("data/img/5.jpg"), damaged);
}

// Pictures and lists are published together. If one picture cannot be written, the lists must stay
// as they were; otherwise the shop would list product 42 without its picture.
TEST_F(products_tab, a_missing_picture_folder_fails_the_save_and_changes_no_file) {
    // The remove call deletes a folder only when it is empty and throws otherwise, so no picture
    // may be written before this line.
    std::filesystem::remove(native_path(data_folder() + "img"));
    // The old content makes it visible if the failing save touches the file.
    write_known(data_folder() + "products.js", "alt");
    start_with(categories, one_product);
    ASSERT_TRUE(open_dialog(form->button_products_new, [&] {
        fill_dialog("42", "Neu", "Text", 0, "S", "1,00", "7");
        choose_picture(solid_jpeg(200, 100, 255, 0, 0));
        QTest::mouseClick(dialog().button_new, Qt::LeftButton);
        EXPECT_FALSE(dialog().isVisible());
    }));
    // Accepting the dialog does not need the picture folder; its absence shows up at the save.
    EXPECT_TRUE(ui.boxes.empty());

    save_products();
    // Compares the first line of the error only, because what follows may differ from system to
    // system.
    EXPECT_EQ(first_lines(ui.errors()),
              std::vector<std::string>{"Cannot create file " + picture_path("42")});
    EXPECT_EQ(read_bytes(data_folder() + "products.js"), "alt");
    EXPECT_EQ(read_bytes(program.file("products.dat")), one_product);
    // A failed save leaves no backup set behind and keeps the products marked as unsaved, so the
    // user can simply save again.
    EXPECT_TRUE(backup_sets().empty());
    EXPECT_TRUE(form->unsaved.has(content::products));

    // With the folder there, the picture still waiting, the same click publishes.
    std::filesystem::create_directory(native_path(data_folder() + "img"));
    save_products();
    // The one error is that of the first save, as the boxes were not cleared in between; the
    // second save added none.
    EXPECT_EQ(ui.errors().size(), 1u);
    EXPECT_EQ(picture_folder_files(), std::vector<std::string>{"42.jpg"});
    EXPECT_FALSE(form->unsaved.has(content::products));
}

TEST_F(products_tab,
       a_number_that_cannot_name_a_picture_file_is_refused_when_a_picture_is_written) {
    start_with(categories, one_product);
    // A picture's file name is made from the number. With "../x" the path data/img/../x.jpg would
    // leave the picture folder and name data/x.jpg, so the number is refused while a picture goes
    // with it.
    ASSERT_TRUE(open_dialog(form->button_products_new, [&] {
        Tproduct_form& d = dialog();
        fill_dialog("../x", "Fremd", "Text", 0, "S", "1,00", "7");
        choose_picture(solid_jpeg(200, 100, 255, 0, 0));
        QTest::mouseClick(d.button_new, Qt::LeftButton);
        // Stops the callback when there is no warning, since the next check reads the first one.
        ASSERT_EQ(ui.warnings().size(), 1u);
        // rfind with position 0 finds the text at the very start or not at all, so this checks how
        // the warning begins and leaves the rest open.
        EXPECT_EQ(ui.warnings()[0].rfind("Die Produktnummer kann nicht als Name der Bilddatei", 0),
                  0u);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(records().size(), 1u);

        // Without a picture the number is free text.
        d.checkbox_image->setChecked(false);
        QTest::mouseClick(d.button_new, Qt::LeftButton);
        EXPECT_FALSE(d.isVisible());
    }));
    EXPECT_EQ(records().back(), "../x|Fremd|Text|1|S|1,00|7");
    // This is the place the number would have led to. The picked photo was dropped when the box
    // was unchecked, so neither this file nor one in the picture folder may exist.
    EXPECT_FALSE(std::filesystem::exists(native_path(data_folder() + "x.jpg")));
    EXPECT_TRUE(picture_folder_files().empty());
}

// Records and visible entries are two lists joined by the row alone. Each action has to change
// both in the same way, or an edit would open another product than the one selected.
TEST_F(products_tab, delete_up_and_down_keep_both_lists_aligned) {
    start_with(categories, "1|A|d|1|s|p|m\r\n2|B|d|1|s|p|m\r\n3|C|d|1|s|p|m\r\n");
    // Product 3 is followed by its selection: up takes it from row 2 to row 1, down takes it back
    // to row 2, and delete then removes it there.
    select_product(2);
    QTest::mouseClick(form->button_products_up, Qt::LeftButton);
    EXPECT_EQ(products().selected(), 1);
    EXPECT_EQ(records(),
              (std::vector<std::string>{"1|A|d|1|s|p|m", "3|C|d|1|s|p|m", "2|B|d|1|s|p|m"}));
    EXPECT_EQ(products().entries(),
              (std::vector<std::string>{"1        A", "3        C", "2        B"}));
    QTest::mouseClick(form->button_products_down, Qt::LeftButton);
    EXPECT_EQ(products().selected(), 2);
    EXPECT_EQ(products().get(2), "3        C");
    QTest::mouseClick(form->button_products_delete, Qt::LeftButton);
    EXPECT_EQ(records(), (std::vector<std::string>{"1|A|d|1|s|p|m", "2|B|d|1|s|p|m"}));
    EXPECT_EQ(products().entries(), (std::vector<std::string>{"1        A", "2        B"}));
    // Row 2 no longer exists after the delete, so the selection moves to the new last row. An
    // entry stays selected and the buttons stay usable.
    EXPECT_EQ(products().selected(), 1); // the last one
    for (QPushButton* button : {form->button_products_edit, form->button_products_delete,
                                form->button_products_up, form->button_products_down})
        EXPECT_TRUE(button->isEnabled());
    // The list gets the focus back after a button click, so the Delete key works on it right away.
    EXPECT_EQ(form->focusWidget(), &products());
    // Two products are left. The first key removes the selected one and selects the other, which
    // the second key removes.
    QTest::keyClick(&products(), Qt::Key_Delete);
    QTest::keyClick(&products(), Qt::Key_Delete);
    EXPECT_TRUE(records().empty());
    // With the list empty nothing can be selected, and the four actions that need a selected
    // product are disabled.
    EXPECT_EQ(products().selected(), -1);
    for (QPushButton* button : {form->button_products_edit, form->button_products_delete,
                                form->button_products_up, form->button_products_down})
        EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(ui.boxes.empty());
}

// The same records are written in two forms: products.js as a quoted script array for the shop,
// and products.dat as plain lines that the program loads again.
TEST_F(products_tab, save_writes_products_js_and_products_dat_byte_for_byte) {
    start_with(categories, one_product);
    ASSERT_TRUE(open_dialog(form->button_products_new, [&] {
        fill_dialog("42", "Kinder's Höschen", "Rot\nBaumwolle", 1, "L", "9,90 €", "19 %");
        QTest::mouseClick(dialog().button_new, Qt::LeftButton);
    }));
    QTest::mouseClick(form->button_products_save, Qt::LeftButton);
    EXPECT_TRUE(ui.boxes.empty());
    // Each record is put in single quotes, so the apostrophe in the name gets a backslash. A comma
    // follows every record but the last.
    EXPECT_EQ(read_bytes(data_folder() + "products.js"),
              "prod=new Array(\r\n"
              "'5|Kerze|Rot und lang|1|10 cm|4,50|19',\r\n"
              "'42|Kinder\\'s H\xF6schen|Rot Baumwolle|2|L|9,90 \x80|19 %'\r\n"
              ");\r\n");
    // Here the apostrophe stays plain. Each record ends with \r\n, the last one too.
    EXPECT_EQ(read_bytes(program.file("products.dat")),
              "5|Kerze|Rot und lang|1|10 cm|4,50|19\r\n"
              "42|Kinder's H\xF6schen|Rot Baumwolle|2|L|9,90 \x80|19 %\r\n");

    // A data folder that cannot take products.js leaves products.dat as it was.
    const std::string saved = read_bytes(program.file("products.dat"));
    // The list holds two products. Deleting with nothing selected has to change nothing, and the
    // delete after it removes one, which gives the single record counted at the end.
    products().select(-1);
    QTest::mouseClick(form->button_products_delete, Qt::LeftButton); // nothing selected
    select_product(0);
    QTest::mouseClick(form->button_products_delete, Qt::LeftButton);
    // The folder does not exist, so products.js cannot be created. The program folder is still
    // fine, so products.dat could be written if the save did not stop first.
    form->data_dir = shop.file("fehlt/");
    QTest::mouseClick(form->button_products_save, Qt::LeftButton);
    EXPECT_EQ(first_lines(ui.errors()),
              std::vector<std::string>{"Cannot create file " + shop.file("fehlt/products.js")});
    // The file still has both products although the list in memory has one: the two files must not
    // drift apart.
    EXPECT_EQ(read_bytes(program.file("products.dat")), saved);
    EXPECT_EQ(records().size(), 1u);
}

TEST_F(products_tab, a_double_click_opens_the_entry_for_editing) {
    start_with(categories, one_product);
    list_box_view& list = products();
    // visualRect gives a position in the viewport, and Qt delivers an item view's mouse events
    // there. The clicks therefore go to list.viewport() and not to the list itself.
    const QPoint at = list.visualRect(list.model()->index(0, 0)).center();
    // Opens the dialog by a freely chosen action, where open_dialog takes a button to click. The
    // second callback runs while the dialog is open.
    ASSERT_TRUE(run_dialog(
        [&] {
            // A user's double click begins with a single click.
            QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, at);
        },
        [&] {
            EXPECT_EQ(dialog().windowTitle(), "Korvana - Produkt editieren");
            EXPECT_EQ(dialog().edit_number->text(), "5");
        }));
    EXPECT_TRUE(ui.boxes.empty());
}

// Two products; the numbers compare without blanks and letter case.
const std::string two_products = "101|Kerze|d|1|s|p|m\r\nabc|Seife|d|2|s|p|m\r\n";

TEST_F(products_tab, a_number_another_product_has_is_refused_and_the_dialog_stays_open) {
    start_with(categories, two_products);
    // Kept to compare after each refusal, so that a change to any record shows and not just a new
    // one.
    const std::vector<std::string> before = records();
    select_product(0);
    // Each number equals a stored one once blanks and letter case are left out: " 101 " is 101,
    // "ABC" and "aBc" are abc. In the last case the edited product is 101, so abc belongs to
    // another.
    const std::pair<QPushButton*, QString> taken[] = {
        {form->button_products_new, "101"},
        {form->button_products_new, " 101 "},
        {form->button_products_new, "ABC"},
        {form->button_products_edit, "aBc"}, // another product's number
    };
    for (const auto& [opener, number] : taken) {
        SCOPED_TRACE(number.toStdString());
        ui.clear_boxes();
        ASSERT_TRUE(open_dialog(opener, [&, opener = opener, number = number] {
            fill_dialog(number, "Neu", "Text", 0, "S", "1,00", "7");
            QTest::mouseClick(opener == form->button_products_new ? dialog().button_new
                                                                  : dialog().button_edit,
                              Qt::LeftButton);
            EXPECT_TRUE(dialog().isVisible());
        }));
        // The warning repeats the number as typed, blanks included, although the comparison
        // ignores them.
        EXPECT_EQ(ui.warnings(),
                  std::vector<std::string>{"Die Produktnummer " + number.toStdString() +
                                           " ist schon vergeben."});
        EXPECT_EQ(records(), before);
        EXPECT_EQ(products().count(), 2);
    }
    // An edit keeping its own number, in another letter case too, is allowed.
    ui.clear_boxes();
    // The product being edited has to be left out of the comparison, or no edit could keep its
    // number. "ABC " still counts as abc for row 1, but it is stored as typed, with its blank.
    for (const auto& [row, number] : {std::pair{0, "101"}, {1, "ABC "}}) {
        select_product(row);
        ASSERT_TRUE(open_dialog(form->button_products_edit, [&, number = number] {
            type_into(dialog().edit_name, "Anders");
            type_into(dialog().edit_number, number);
            QTest::mouseClick(dialog().button_edit, Qt::LeftButton);
            EXPECT_FALSE(dialog().isVisible());
        }));
    }
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(records(),
              (std::vector<std::string>{"101|Anders|d|1|s|p|m", "ABC |Anders|d|2|s|p|m"}));
}

// The check follows the list's changes: a number created a moment ago is
// taken, and free again once its product is deleted or renumbered.
TEST_F(products_tab, a_number_is_taken_as_the_list_now_stands) {
    start_with(categories, two_products);
    // Tells whether the product was taken: a refusal shows a warning, and the boxes are cleared
    // first so that an earlier one does not count.
    const auto create = [this](const QString& number) {
        ui.clear_boxes();
        EXPECT_TRUE(open_dialog(form->button_products_new, [&] {
            fill_dialog(number, "Neu", "Text", 0, "S", "1,00", "7");
            QTest::mouseClick(dialog().button_new, Qt::LeftButton);
        }));
        return ui.warnings().empty();
    };
    EXPECT_TRUE(create("42"));
    EXPECT_FALSE(create(" 42"));
    // The product created with 42 was added after 101 and abc, so it is row 2.
    select_product(2);
    QTest::mouseClick(form->button_products_delete, Qt::LeftButton);
    EXPECT_TRUE(create("42"));
    // Row 1 is abc. Renumbering it to 77 frees abc and takes 77, which the two creations below
    // confirm.
    select_product(1);
    ASSERT_TRUE(open_dialog(form->button_products_edit, [&] {
        type_into(dialog().edit_number, "77");
        QTest::mouseClick(dialog().button_edit, Qt::LeftButton);
    }));
    EXPECT_TRUE(create("ABC"));
    EXPECT_FALSE(create("77"));
    // Two at the start, plus 42, minus 42, plus 42 again, plus ABC makes four; the refused numbers
    // added nothing.
    EXPECT_EQ(products().count(), 4);
}

// Records have no way to escape "|". One inside a field would shift the fields after it when the
// record is split again, so it is refused in every field.
TEST_F(products_tab, a_field_separator_in_any_field_is_refused) {
    // A category record with two "|" gives the key "1|A" (older files).
    start_with(categories + "1|A|B\r\n", "");
    Tproduct_form& d = dialog();
    // The description has its "|" in the second line, so the check has to cover the whole text and
    // not just the first line.
    const std::vector<std::pair<const char*, std::function<void()>>> fields = {
        {"Produktnummer", [&] { type_into(d.edit_number, "4|2"); }},
        {"Name", [&] { type_into(d.edit_name, "H|ose"); }},
        {"Beschreibung", [&] { d.memo_descr->setPlainText("Rot\n|Blau"); }},
        {"Kategorie", [&] { click_entry(*d.listbox_cat, 3); }},
        {"Maß", [&] { type_into(d.edit_size, "|"); }},
        {"Preis", [&] { type_into(d.edit_price, "9|90"); }},
        {"Mehrwertsteuer", [&] { type_into(d.edit_mwst, "19|"); }},
    };
    for (const auto& [label, put_bar] : fields) {
        SCOPED_TRACE(label);
        ui.clear_boxes();
        ASSERT_TRUE(open_dialog(form->button_products_new, [&, put_bar = put_bar] {
            // The fields are filled completely first, so that the "|" is the one thing wrong in
            // each case.
            fill_new_product();
            put_bar();
            QTest::mouseClick(d.button_new, Qt::LeftButton);
            EXPECT_TRUE(d.isVisible());
        }));
        EXPECT_EQ(ui.warnings(),
                  std::vector<std::string>{"Das Zeichen | darf im Feld »" + std::string(label) +
                                           "« nicht vorkommen."});
        EXPECT_TRUE(records().empty());
    }
    // An empty field is reported first.
    ui.clear_boxes();
    // The number has a "|" and the name is empty. One warning appears, for the empty name, because
    // the checks stop at the first that fails.
    ASSERT_TRUE(open_dialog(form->button_products_new, [&] {
        fill_new_product();
        type_into(d.edit_number, "4|2");
        d.edit_name->clear();
        QTest::mouseClick(d.button_new, Qt::LeftButton);
    }));
    EXPECT_EQ(ui.warnings(), std::vector<std::string>{incomplete_warning("Name")});
}

// A record line whose last field holds a "|" opens with it (the split keeps
// it there) and cannot be stored back unchanged.
TEST_F(products_tab, an_edit_of_a_loaded_record_with_a_separator_in_a_field_is_refused) {
    // The line has seven separators for seven fields. The first six split it, and the rest,
    // "19|x", is the tax rate.
    start_with(categories, "5|Kerze|Rot|1|10 cm|4,50|19|x\r\n");
    select_product(0);
    ASSERT_TRUE(open_dialog(form->button_products_edit, [&] {
        EXPECT_EQ(dialog().edit_mwst->text(), "19|x");
        QTest::mouseClick(dialog().button_edit, Qt::LeftButton);
        EXPECT_TRUE(dialog().isVisible());
    }));
    EXPECT_EQ(ui.warnings(), std::vector<std::string>{
                                 "Das Zeichen | darf im Feld »Mehrwertsteuer« nicht vorkommen."});
    // The loaded record stays as it was read; a refused edit does not repair or cut it.
    EXPECT_EQ(records(), std::vector<std::string>{"5|Kerze|Rot|1|10 cm|4,50|19|x"});
}

// Reads the marks as the list view would, through the model: the tooltip role gives the faults in
// words and the decoration role the icon.
class product_marks : public products_tab {
protected:
    // A role without a value gives an invalid QVariant, which turns into an empty string. An empty
    // tooltip therefore means that the row has no mark.
    QVariant data(int row, int role) const {
        return products().model()->data(products().model()->index(row, 0), role);
    }
    QString tooltip(int row) const { return data(row, Qt::ToolTipRole).toString(); }
    // Whether the row's icon shows anything (unmarked rows of a list with
    // marks get a blank one, so the texts stay in line).
    bool has_icon(int row) const {
        // A row without an icon gives a null image of height 0, so the loop does not run and the
        // answer is no.
        const QImage icon = data(row, Qt::DecorationRole).value<QIcon>().pixmap(16, 16).toImage();
        for (int y = 0; y < icon.height(); ++y)
            for (int x = 0; x < icon.width(); ++x)
                if (qAlpha(icon.pixel(x, y)) > 0)
                    return true;
        return false;
    }
    // The rows with a mark and their tooltips.
    std::map<int, std::string> shown_marks() const {
        // The map is keyed by row, so one comparison checks both which rows are marked and with
        // what text.
        std::map<int, std::string> marks;
        for (int row = 0; row < products().count(); ++row)
            if (!tooltip(row).isEmpty())
                marks[row] = tooltip(row).toStdString();
        return marks;
    }
};

const std::string faulty_products = "1|A|d|1|s|p|m\r\n"   // fine
                                    "2|B|d|7|s|p|m\r\n"   // no category 7
                                    "x|C|d|2|s|p|m\r\n"   // number of D, case apart
                                    " X|D|d|1|s|p|m\r\n"; // and blanks

// A shared number is marked on each product that has it, not just on the later one. The tooltip
// quotes each product's own spelling, hence the two blanks before X.
TEST_F(product_marks, a_missing_category_and_a_shared_number_are_marked_with_a_tooltip) {
    start_with(categories, faulty_products);
    EXPECT_EQ(shown_marks(), (std::map<int, std::string>{
                                 {1, "Die Kategorie 7 gibt es nicht."},
                                 {2, "Die Produktnummer x hat auch ein anderes Produkt."},
                                 {3, "Die Produktnummer  X hat auch ein anderes Produkt."}}));
    // The icon only for marked rows; every row's text stays its list line.
    EXPECT_FALSE(has_icon(0));
    for (int row = 1; row < 4; ++row)
        EXPECT_TRUE(has_icon(row));
    EXPECT_EQ(products().entries(),
              (std::vector<std::string>{"1        A", "2        B", "x        C", " X       D"}));
    // The marks live in roles of their own. Text added to the entry itself would break the
    // comparison with the list's stored line.
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(data(row, Qt::DisplayRole).toString().toStdString(), products().get(row));
}

TEST_F(product_marks, the_marks_follow_changes_of_the_products_and_the_categories) {
    start_with(categories, faulty_products);
    // The category of C goes: C has two faults now.
    click_tab(form->page_categories);
    // Row 1 is the category with key 2, which product C in row 2 uses.
    click_entry(*form->listbox_categories, 1);
    ui.confirm_answers = {true};
    QTest::mouseClick(form->button_categories_delete, Qt::LeftButton);
    click_tab(form->page_products);
    // Two faults of one product share a tooltip, one per line, the category before the number.
    EXPECT_EQ(shown_marks().at(2), "Die Kategorie 2 gibt es nicht.\nDie Produktnummer x hat auch "
                                   "ein anderes Produkt.");

    // D gets a number of its own, B a category: only C's category is left.
    select_product(3);
    ASSERT_TRUE(open_dialog(form->button_products_edit, [&] {
        // D was the other product with the number of C, so giving it 4 clears the number fault of
        // both.
        type_into(dialog().edit_number, "4");
        QTest::mouseClick(dialog().button_edit, Qt::LeftButton);
    }));
    select_product(1);
    ASSERT_TRUE(open_dialog(form->button_products_edit, [&] {
        // Row 0 has key 1, which exists, so B loses its mark.
        click_entry(*dialog().listbox_cat, 0);
        QTest::mouseClick(dialog().button_edit, Qt::LeftButton);
    }));
    EXPECT_EQ(shown_marks(), (std::map<int, std::string>{{2, "Die Kategorie 2 gibt es nicht."}}));

    // Moving and deleting carry the marks with the products.
    select_product(2);
    // C moves from row 2 to row 1 and its mark with it. If marks were kept by row, B would show
    // the fault now.
    QTest::mouseClick(form->button_products_up, Qt::LeftButton);
    EXPECT_EQ(shown_marks(), (std::map<int, std::string>{{1, "Die Kategorie 2 gibt es nicht."}}));
    QTest::mouseClick(form->button_products_delete, Qt::LeftButton);
    // C was the last faulty product, so deleting it leaves no tooltip in the list.
    EXPECT_TRUE(shown_marks().empty());
    EXPECT_FALSE(has_icon(0));
}

TEST_F(product_marks, saving_faulty_products_asks_once_and_cancel_saves_nothing) {
    write_bytes(program.file("products.dat"), faulty_products);
    start_with(categories, faulty_products);
    select_product(0);
    // A moves below B, so the list is B, A, C, D. The question names the faulty ones in this order
    // and leaves out A, which has no fault.
    QTest::mouseClick(form->button_products_down, Qt::LeftButton); // an unsaved change
    // Each line gives number, name and the fault as in the tooltip. The number of D starts with a
    // blank, so two blanks follow its hyphen.
    const std::string question = "Diese Produkte haben einen Fehler:\r\r"
                                 "- 2 B: Die Kategorie 7 gibt es nicht.\r"
                                 "- x C: Die Produktnummer x hat auch ein anderes Produkt.\r"
                                 "-  X D: Die Produktnummer  X hat auch ein anderes Produkt.\r\r"
                                 "Trotzdem speichern?";
    ui.clear_boxes();
    ui.confirm_answers = {false};
    QTest::mouseClick(form->button_products_save, Qt::LeftButton);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].kind, shown_box::confirm);
    EXPECT_EQ(ui.boxes[0].text, question);
    // Cancelling stops the save before either file is written, and the change stays marked as
    // unsaved.
    EXPECT_FALSE(std::filesystem::exists(native_path(data_folder() + "products.js")));
    EXPECT_EQ(read_bytes(program.file("products.dat")), faulty_products);
    EXPECT_TRUE(form->unsaved.has(content::products));

    ui.clear_boxes();
    ui.confirm_answers = {true};
    QTest::mouseClick(form->button_products_save, Qt::LeftButton);
    // One question covers all three faulty products, and a confirmed save asks nothing further.
    EXPECT_EQ(ui.boxes.size(), 1u);
    // The file now has the moved order, taken from the records in memory with the faults still in
    // them: saving does not correct a product.
    EXPECT_EQ(read_bytes(program.file("products.dat")), join_lines(records()));
    EXPECT_TRUE(std::filesystem::exists(native_path(data_folder() + "products.js")));
    EXPECT_FALSE(form->unsaved.has(content::products));
}

} // namespace
} // namespace korvana::test
