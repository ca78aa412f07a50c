// The Products tab and the product dialog through the real windows: openings,
// the create and edit actions with their checks, the picture file, delete,
// move and save.

#include "products_fixture.h"

#include "app/widget_text.h"
#include "catalogue/jpeg_reader.h"
#include "store/records.h"

#include <QApplication>

#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

namespace korvana::test {
namespace {

// Key 1 appears twice on purpose: the edit test uses it to show which of two equal keys is
// selected.
const std::string categories = "1|Kerzen\r\n2|Seifen\r\n1|Lichter\r\n";
// The category field holds the key 1, not a position in the list.
const std::string one_product = "5|Kerze|Rot und lang|1|10 cm|4,50|19\r\n";
const std::string incomplete = "Sie haben nicht alle Werte korrekt angegeben";

// Adds two shortcuts to the products fixture: picking a picture through the dialog's own button,
// and filling the dialog with a complete product.
class products_tab : public products_test {
protected:
    // A picture picked in the open dialog: a file of the shop folder.
    void choose_picture(const std::string& bytes) {
        // The answer must be queued before the click, which asks for the file at once.
        const std::string path = shop.file("foto.jpg");
        write_bytes(path, bytes);
        ui.picture_answers.push_back(path);
        QTest::mouseClick(dialog().button_image, Qt::LeftButton);
    }
    // Every field is valid, so a test that spoils one of them knows the reason for a refusal.
    // Category index 1 is the entry with key 2, and the line break and the non-ASCII letters
    // exercise the conversions on the way to a record.
    void fill_new_product() {
        fill_dialog("42", "Höschen", "Rot\nBaumwolle", 1, "L", "9,90 €", "19 %");
    }
};

TEST_F(products_tab, creates_a_product_from_every_field) {
    start_with(categories, one_product);
    // The checks in the lambda run while the dialog is open; the surrounding assertion makes sure
    // that it opened at all.
    ASSERT_TRUE(open_dialog(form->button_products_new, [&] {
        Tproduct_form& d = dialog();
        EXPECT_EQ(d.windowTitle(), "Korvana - Produkt erstellen");
        EXPECT_EQ(d.listbox_cat->entries(), form->listbox_categories->entries());
        EXPECT_EQ(d.listbox_cat->selected(), -1);
        EXPECT_TRUE(d.checkbox_image->isChecked());
        EXPECT_TRUE(d.edit_image->text().isEmpty());
        EXPECT_EQ(d.focusWidget(), d.edit_number);
        fill_new_product();
        QTest::mouseClick(d.button_new, Qt::LeftButton);
        // A dialog that has closed itself is the sign that the action accepted the input.
        EXPECT_FALSE(d.isVisible());
    }));
    EXPECT_TRUE(ui.boxes.empty());
    // The names line up at column 9: "5" is followed by eight spaces and "42" by seven. The ö
    // typed as Unicode is kept as the single byte F6.
    EXPECT_EQ(products().entries(),
              (std::vector<std::string>{"5        Kerze", "42       H\xF6schen"}));
    // The chosen entry at index 1 is stored as its key 2, the line break as a space and the euro
    // sign as the byte 80.
    EXPECT_EQ(records(),
              (std::vector<std::string>{"5|Kerze|Rot und lang|1|10 cm|4,50|19",
                                        "42|H\xF6schen|Rot Baumwolle|2|L|9,90 \x80|19 %"}));
    EXPECT_EQ(products().selected(), -1);
    EXPECT_TRUE(dialog().button_new->isHidden());
    // The picture box was checked, but no picture had been picked, so none may be written.
    EXPECT_TRUE(picture_folder_files().empty());
}

// Each round fills in a complete product and then empties one field, so the refusal can come only
// from that gap. The dialog must stay open with its action still visible, and neither list may
// grow.
TEST_F(products_tab, refuses_an_empty_field_or_no_category_and_changes_nothing) {
    start_with(categories, one_product);
    Tproduct_form& d = dialog();
    const std::vector<std::pair<const char*, std::function<void()>>> gaps = {
        {"number", [&] { d.edit_number->clear(); }},
        {"name", [&] { d.edit_name->clear(); }},
        {"description", [&] { d.memo_descr->clear(); }},
        {"category", [&] { d.listbox_cat->select(-1); }},
        {"size", [&] { d.edit_size->clear(); }},
        {"price", [&] { d.edit_price->clear(); }},
        {"tax", [&] { d.edit_mwst->clear(); }},
    };
    for (const auto& [name, make_gap] : gaps) {
        SCOPED_TRACE(name);
        // Boxes from the round before would otherwise count in the check for exactly one warning.
        ui.clear_boxes();
        ASSERT_TRUE(open_dialog(form->button_products_new, [&] {
            fill_new_product();
            make_gap();
            QTest::mouseClick(d.button_new, Qt::LeftButton);
            EXPECT_TRUE(d.isVisible());
            EXPECT_FALSE(d.button_new->isHidden());
        }));
        EXPECT_EQ(ui.warnings(), std::vector<std::string>{incomplete});
        EXPECT_EQ(records().size(), 1u);
        EXPECT_EQ(products().count(), 1);
    }
}

// Creates one product per case and reads the description back from the newest record, after the
// round trip through the joined line.
TEST_F(products_tab, joins_the_description_lines_with_one_space) {
    start_with(categories, "");
    const std::vector<std::pair<QString, std::string>> cases = {
        {"Rot\nBaumwolle", "Rot Baumwolle"},
        {"\n\n", ""}, // only line breaks: not empty, stored as the empty text
    };
    for (const auto& [typed, stored] : cases) {
        ASSERT_TRUE(open_dialog(form->button_products_new, [&] {
            // The count serves as the product number, so the two rounds use 0 and 1 and do not
            // collide.
            fill_dialog(QString::number(products().count()), "Hemd", typed, 0, "M", "20", "19");
            QTest::mouseClick(dialog().button_new, Qt::LeftButton);
        }));
        EXPECT_EQ(split_product_record(records().back()).descr, stored);
    }
    // No box means that a description of line breaks alone passed the check for missing values.
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(products_tab, edit_opening_fills_every_field_and_the_last_equal_key_wins) {
    start_with(categories, one_product);
    select_product(0);
    ASSERT_TRUE(open_dialog(form->button_products_edit, [&] {
        Tproduct_form& d = dialog();
        EXPECT_EQ(d.windowTitle(), "Korvana - Produkt editieren");
        EXPECT_FALSE(d.button_edit->isHidden());
        EXPECT_TRUE(d.button_new->isHidden());
        EXPECT_EQ(d.edit_number->text(), "5");
        EXPECT_EQ(d.edit_name->text(), "Kerze");
        EXPECT_EQ(d.memo_descr->toPlainText(), "Rot und lang");
        // Index 0 has the same key, so 2 shows that the search runs on to the last match.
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
        // The edit action is the visible one here, so the key press must change the record and not
        // add a second one.
        QTest::keyClick(d.edit_price, Qt::Key_Return);
        EXPECT_FALSE(d.isVisible());
    }));
    EXPECT_TRUE(ui.boxes.empty());
    // Only the price differs. The category is still 1, because the entry selected at index 2
    // carries that key too.
    EXPECT_EQ(records(), std::vector<std::string>{"5|Kerze|Rot und lang|1|10 cm|5,00|19"});
    EXPECT_EQ(products().entries(), std::vector<std::string>{"5        Kerze"});
    // The edited entry stays selected.
    EXPECT_EQ(products().selected(), 0);
    EXPECT_TRUE(dialog().button_edit->isHidden());
}

// Deletes category 2 while product 7 still refers to it. The product keeps the orphaned key until
// a new category is chosen, and the edit cannot be completed before that.
TEST_F(products_tab, a_deleted_category_leaves_none_selected_and_the_action_refuses) {
    start_with(categories, "7|Seife|Mild|2|100 g|3,00|7\r\n");
    click_tab(form->page_categories);
    click_entry(*form->listbox_categories, 1);
    ui.confirm_answers = {true}; // the product goes without its category
    QTest::mouseClick(form->button_categories_delete, Qt::LeftButton);
    click_tab(form->page_products);
    // Exactly one box has come up so far. It is cleared so that the warning checked in the dialog
    // stands alone.
    ASSERT_EQ(ui.boxes.size(), 1u);
    ui.clear_boxes();

    select_product(0);
    ASSERT_TRUE(open_dialog(form->button_products_edit, [&] {
        Tproduct_form& d = dialog();
        EXPECT_EQ(d.listbox_cat->count(), 2);
        // Both remaining entries have key 1, so the product's key 2 matches neither.
        EXPECT_EQ(d.listbox_cat->selected(), -1);
        QTest::mouseClick(d.button_edit, Qt::LeftButton);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(ui.warnings(), std::vector<std::string>{incomplete});
        // The refused click must leave the record with its old key 2.
        EXPECT_EQ(records(), std::vector<std::string>{"7|Seife|Mild|2|100 g|3,00|7"});

        // Entry 0 has key 1, which is the only field that changes in the final record.
        click_entry(*d.listbox_cat, 0);
        QTest::mouseClick(d.button_edit, Qt::LeftButton);
        EXPECT_FALSE(d.isVisible());
    }));
    EXPECT_EQ(records(), std::vector<std::string>{"7|Seife|Mild|1|100 g|3,00|7"});
}

TEST_F(products_tab, a_stored_picture_edited_without_a_new_pick_is_written_back_unchanged) {
    // Not of the target size, so encoding it anew would show.
    const std::string stored = solid_jpeg(120, 90, 200, 0, 0);
    // The picture is stored under the number of the product, which is how the dialog finds it on
    // opening.
    write_bytes(picture_path("5"), stored);
    start_with(categories, one_product);
    select_product(0);
    ASSERT_TRUE(open_dialog(form->button_products_edit, [&] {
        Tproduct_form& d = dialog();
        EXPECT_TRUE(d.checkbox_image->isChecked());
        EXPECT_EQ(d.edit_image->text(), path_to_qt(picture_path("5")));
        // The preview shows the stored picture in its own size, not scaled to the target size.
        EXPECT_EQ(d.image->pixmap().size(), QSize(120, 90));
        // The bytes are held in memory: the file comes back even when it is gone.
        std::filesystem::remove(picture_path("5"));
        QTest::mouseClick(d.button_edit, Qt::LeftButton);
        EXPECT_FALSE(d.isVisible());
    }));
    EXPECT_TRUE(ui.boxes.empty());
    // Compares bytes, not pixels: decoding and encoding again would already change the file.
    EXPECT_EQ(read_bytes(picture_path("5")), stored);
}

// Changing the number from 5 to 6 writes the held picture under the new name. The file of the old
// number is not renamed or removed, so both exist afterwards with equal bytes.
TEST_F(products_tab, a_new_number_gets_the_picture_and_the_old_picture_stays) {
    const std::string stored = solid_jpeg(120, 90, 0, 0, 200);
    write_bytes(picture_path("5"), stored);
    start_with(categories, one_product);
    select_product(0);
    ASSERT_TRUE(open_dialog(form->button_products_edit, [&] {
        type_into(dialog().edit_number, "6");
        QTest::mouseClick(dialog().button_edit, Qt::LeftButton);
    }));
    EXPECT_EQ(picture_folder_files(), (std::vector<std::string>{"5.jpg", "6.jpg"}));
    EXPECT_EQ(read_bytes(picture_path("6")), stored);
    EXPECT_EQ(read_bytes(picture_path("5")), stored);
    // The record itself was changed in place, so the first one now has number 6.
    EXPECT_EQ(split_product_record(records()[0]).number, "6");
}

// Guards against a picture left over from the last opening. The edit loads the picture of product
// 5 and is abandoned; the create dialog then starts with its picture box checked, so bytes still
// held would be written as a picture of product 42.
TEST_F(products_tab, creating_after_editing_a_product_with_a_picture_writes_no_picture) {
    write_bytes(picture_path("5"), solid_jpeg(100, 80, 0, 200, 0));
    start_with(categories, one_product);
    select_product(0);
    ASSERT_TRUE(open_dialog(form->button_products_edit, [&] {
        // Escape closes without a change.
        type_into(dialog().edit_name, "Anders");
        QTest::keyClick(dialog().edit_name, Qt::Key_Escape);
        EXPECT_FALSE(dialog().isVisible());
    }));
    // The name typed before Escape must not have reached the record.
    EXPECT_EQ(records(), std::vector<std::string>{"5|Kerze|Rot und lang|1|10 cm|4,50|19"});

    ASSERT_TRUE(open_dialog(form->button_products_new, [&] {
        Tproduct_form& d = dialog();
        // An empty path and no preview show that the edit's picture was dropped although the box
        // is checked.
        EXPECT_TRUE(d.edit_image->text().isEmpty());
        EXPECT_TRUE(d.image->pixmap().isNull());
        EXPECT_TRUE(d.checkbox_image->isChecked());
        fill_new_product();
        QTest::mouseClick(d.button_new, Qt::LeftButton);
        EXPECT_FALSE(d.isVisible());
    }));
    EXPECT_EQ(records().size(), 2u);
    // A leftover picture would show up here as a second file, 42.jpg.
    EXPECT_EQ(picture_folder_files(), std::vector<std::string>{"5.jpg"});
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(products_tab, an_unreadable_stored_picture_stops_the_edit_opening) {
    write_bytes(picture_path("5"), "kein Bild");
    start_with(categories, one_product);
    select_product(0);
    // The picture is read before the dialog is shown, so a failure means that it never opens.
    EXPECT_FALSE(open_dialog(form->button_products_edit));
    // JERR_NO_SOI is libjpeg's code for data that does not begin with a JPEG start marker. Taking
    // the number from the library's header keeps the expected text in step with the installed
    // version.
    EXPECT_EQ(ui.errors(),
              std::vector<std::string>{"JPEG error #" + std::to_string(JERR_NO_SOI) + "."});
    // Nothing of the unreadable file may stay behind for a later save.
    EXPECT_TRUE(dialog().current_picture.empty());
}

// Runs the create and the edit action against a folder that cannot take the picture. The failed
// write must leave records and list entries alone and keep the dialog open, so that the same click
// works once the folder is there.
TEST_F(products_tab, a_missing_picture_folder_leaves_both_lists_unchanged_and_the_dialog_open) {
    std::filesystem::remove(data_folder() + "img");
    start_with(categories, one_product);
    struct mode {
        const char* name;
        QPushButton* opener;
        QPushButton* action;
        const char* number;
    };
    // The order matters for the final check: create runs first and adds product 42, then edit
    // changes product 5.
    const mode modes[] = {{"create", form->button_products_new, dialog().button_new, "42"},
                          {"edit", form->button_products_edit, dialog().button_edit, "5"}};
    // Selected once for both rounds: the edit round relies on product 5 still being selected after
    // the create.
    select_product(0);
    for (const mode& m : modes) {
        SCOPED_TRACE(m.name);
        ui.clear_boxes();
        // Taken anew in each round, because the create round leaves one more record than it found.
        const std::vector<std::string> before = records();
        const std::vector<std::string> entries_before = products().entries();
        ASSERT_TRUE(open_dialog(m.opener, [&] {
            fill_dialog(m.number, "Neu", "Text", 0, "S", "1", "7");
            // Only a picture makes the action need the folder; without one the save would go
            // through.
            choose_picture(solid_jpeg(200, 100, 255, 0, 0));
            dialog().checkbox_image->setChecked(true);
            QTest::mouseClick(m.action, Qt::LeftButton);
            EXPECT_EQ(ui.errors(), std::vector<std::string>{"Cannot create file " +
                                                            picture_path(m.number) + "."});
            EXPECT_TRUE(dialog().isVisible());
            EXPECT_FALSE(m.action->isHidden());
            EXPECT_EQ(records(), before);
            EXPECT_EQ(products().entries(), entries_before);

            // With the folder there, the same click succeeds once.
            std::filesystem::create_directory(data_folder() + "img");
            QTest::mouseClick(m.action, Qt::LeftButton);
            EXPECT_FALSE(dialog().isVisible());
            // Takes away the folder with the picture just written, so that the edit round starts
            // without it as well.
            std::filesystem::remove_all(data_folder() + "img");
        }));
    }
    // Two clicks on create gave one product 42, so the failed attempt left nothing behind.
    EXPECT_EQ(records(), (std::vector<std::string>{"5|Neu|Text|1|S|1|7", "42|Neu|Text|1|S|1|7"}));
    // The boxes were cleared at the start of the edit round, so this is that round's one expected
    // error; the second click added none.
    EXPECT_EQ(ui.errors().size(), 1u);
}

// A number becomes the file name of the picture, so "../x" would lead out of the picture folder to
// x.jpg in the data folder. It is refused only while a picture is to be written.
TEST_F(products_tab,
       a_number_that_cannot_name_a_picture_file_is_refused_when_a_picture_is_written) {
    start_with(categories, one_product);
    ASSERT_TRUE(open_dialog(form->button_products_new, [&] {
        Tproduct_form& d = dialog();
        fill_dialog("../x", "Fremd", "Text", 0, "S", "1", "7");
        choose_picture(solid_jpeg(200, 100, 255, 0, 0));
        QTest::mouseClick(d.button_new, Qt::LeftButton);
        // An assertion, because the next line reads the first warning and needs it to exist.
        ASSERT_EQ(ui.warnings().size(), 1u);
        // Only the start of the message is compared, so its ending may change freely.
        EXPECT_EQ(ui.warnings()[0].rfind("Die Produktnummer kann nicht als Name der Bilddatei", 0),
                  0u);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(records().size(), 1u);

        // Without a picture the number is free text.
        d.checkbox_image->setChecked(false);
        QTest::mouseClick(d.button_new, Qt::LeftButton);
        EXPECT_FALSE(d.isVisible());
    }));
    EXPECT_EQ(records().back(), "../x|Fremd|Text|1|S|1|7");
    // The place the file would have reached by way of "../x" must be empty too, not just the
    // picture folder.
    EXPECT_FALSE(std::filesystem::exists(data_folder() + "x.jpg"));
    EXPECT_TRUE(picture_folder_files().empty());
}

// Moves C up, back down and then deletes it, comparing records and list entries after the steps.
// Later actions find a record by the index of its entry, so the two lists must change together.
TEST_F(products_tab, delete_up_and_down_keep_both_lists_aligned) {
    start_with(categories, "1|A|d|1|s|p|m\r\n2|B|d|1|s|p|m\r\n3|C|d|1|s|p|m\r\n");
    select_product(2);
    QTest::mouseClick(form->button_products_up, Qt::LeftButton);
    // The selection follows the moved entry from 2 to 1, so the next click moves the same product
    // again.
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
    // Deleting selects no neighbour, so a second click cannot remove another product unasked.
    EXPECT_EQ(products().selected(), -1);
    // These four buttons act on the selected entry and are therefore disabled while there is none.
    for (QPushButton* button : {form->button_products_edit, form->button_products_delete,
                                form->button_products_up, form->button_products_down})
        EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(products_tab, save_writes_products_js_and_products_dat_byte_for_byte) {
    start_with(categories, one_product);
    ASSERT_TRUE(open_dialog(form->button_products_new, [&] {
        // The apostrophe is there for products.js, where it would otherwise end the quoted string
        // early.
        fill_dialog("42", "Kinder's Höschen", "Rot\nBaumwolle", 1, "L", "9,90 €", "19 %");
        QTest::mouseClick(dialog().button_new, Qt::LeftButton);
    }));
    QTest::mouseClick(form->button_products_save, Qt::LeftButton);
    EXPECT_TRUE(ui.boxes.empty());
    // Each record is a quoted string ended by a comma, except the last, and the apostrophe gets a
    // backslash. Lines end in CRLF.
    EXPECT_EQ(read_bytes(data_folder() + "products.js"),
              "prod=new Array(\r\n"
              "'5|Kerze|Rot und lang|1|10 cm|4,50|19',\r\n"
              "'42|Kinder\\'s H\xF6schen|Rot Baumwolle|2|L|9,90 \x80|19 %'\r\n"
              ");\r\n");
    // The same two records in plain form: no quotes, no commas and the apostrophe as typed.
    EXPECT_EQ(read_bytes(program.file("products.dat")),
              "5|Kerze|Rot und lang|1|10 cm|4,50|19\r\n"
              "42|Kinder's H\xF6schen|Rot Baumwolle|2|L|9,90 \x80|19 %\r\n");

    // A data folder that cannot take products.js leaves products.dat as it was.
    const std::string saved = read_bytes(program.file("products.dat"));
    QTest::mouseClick(form->button_products_delete, Qt::LeftButton); // nothing selected
    // Two records remain if the click without a selection did nothing; this one then leaves a
    // single record, which the last check confirms.
    select_product(0);
    QTest::mouseClick(form->button_products_delete, Qt::LeftButton);
    // This folder was never created, so writing products.js must fail.
    form->data_dir = shop.file("fehlt/");
    QTest::mouseClick(form->button_products_save, Qt::LeftButton);
    EXPECT_EQ(ui.errors(), std::vector<std::string>{"Cannot create file " +
                                                    shop.file("fehlt/products.js") + "."});
    // products.dat still holds both products, although the list in memory has only one by now.
    EXPECT_EQ(read_bytes(program.file("products.dat")), saved);
    EXPECT_EQ(records().size(), 1u);
}

TEST_F(products_tab, a_double_click_opens_the_entry_for_editing) {
    start_with(categories, one_product);
    list_box_view& list = products();
    // The view receives its mouse events on the viewport, and visualRect gives the entry's place
    // in viewport coordinates.
    const QPoint at = list.visualRect(list.model()->index(0, 0)).center();
    ASSERT_TRUE(run_dialog(
        [&] {
            // The first click selects the entry, as it does for a user, before the double click
            // opens it.
            QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, at);
        },
        [&] {
            EXPECT_EQ(dialog().windowTitle(), "Korvana - Produkt editieren");
            EXPECT_EQ(dialog().edit_number->text(), "5");
        }));
    EXPECT_TRUE(ui.boxes.empty());
}

} // namespace
} // namespace korvana::test
