// Product pictures wait for the Products tab's save: nothing reaches the
// picture folder before it, the save publishes them together with the list
// or not at all, and pictures of deleted or renumbered products go into the
// save's backup set.

#include "message_helpers.h"
#include "products_fixture.h"

#include "platform/widget_text.h"
#include "shop_fixture.h"

#include <filesystem>

namespace korvana::test {
namespace {

namespace fs = std::filesystem;

const std::string categories = "1|Kerzen\r\n";
const std::string two_products = "5|Kerze|Rot|1|10 cm|4,50|19\r\n"
                                 "6|Seife|Mild|1|100 g|3,00|7\r\n";

class waiting_pictures : public products_test {
protected:
    temp_folder photos; // where picked photos come from
    std::string old_5 = solid_jpeg(100, 80, 0, 0, 200);

    waiting_pictures() { write_bytes(picture_path("5"), old_5); }

    // A photo of the shop folder, picked in the open dialog.
    void pick_photo(const std::string& name, const std::string& bytes) {
        write_bytes(photos.file(name), bytes);
        ui.picture_answers.push_back(photos.file(name));
        QTest::mouseClick(dialog().button_image, Qt::LeftButton);
    }
    void create_with_photo(const char* number, const std::string& photo) {
        ASSERT_TRUE(open_dialog(form->button_products_new, [&] {
            fill_dialog(number, "Neu", "Text", 0, "S", "1,00", "7");
            pick_photo(std::string("foto") + number + ".jpg", photo);
            QTest::mouseClick(dialog().button_new, Qt::LeftButton);
            EXPECT_FALSE(dialog().isVisible());
        }));
    }
    void edit_with_photo(int row, const std::string& photo) {
        select_product(row);
        ASSERT_TRUE(open_dialog(form->button_products_edit, [&] {
            pick_photo("neu.jpg", photo);
            QTest::mouseClick(dialog().button_edit, Qt::LeftButton);
            EXPECT_FALSE(dialog().isVisible());
        }));
    }
    std::map<std::string, std::string> shop_files() const { return snapshot(shop.path()); }
    std::map<std::string, std::string> program_files() const { return snapshot(program.path()); }
};

TEST_F(waiting_pictures, closing_without_saving_drops_them_and_leaves_the_shop_as_it_was) {
    start_with(categories, two_products);
    const auto shop_before = shop_files();
    edit_with_photo(0, solid_jpeg(60, 60, 255, 0, 0));
    create_with_photo("7", solid_jpeg(60, 60, 0, 255, 0));
    EXPECT_EQ(shop_files(), shop_before);

    ui.choice_answers = {choice::ok};
    EXPECT_TRUE(form->close());
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_NE(ui.boxes[0].text.find("- Produkte (2 neue Bilder)"), std::string::npos);
    EXPECT_EQ(shop_files(), shop_before);
    EXPECT_EQ(read_bytes(picture_path("5")), old_5);
}

TEST_F(waiting_pictures, an_edit_opening_shows_the_waiting_picture_and_where_it_came_from) {
    start_with(categories, two_products);
    edit_with_photo(0, solid_jpeg(60, 60, 255, 0, 0));
    select_product(0);
    ASSERT_TRUE(open_dialog(form->button_products_edit, [&] {
        EXPECT_EQ(dialog().edit_image->text(), path_to_qt(photos.file("neu.jpg")));
        EXPECT_TRUE(dialog().checkbox_image->isChecked());
        const QImage shown = dialog().image->pixmap().toImage();
        ASSERT_EQ(shown.size(), QSize(100, 80));
        EXPECT_GT(qRed(shown.pixel(50, 40)), 200); // red, not the stored blue
        EXPECT_LT(qBlue(shown.pixel(50, 40)), 60);
    }));
}

TEST_F(waiting_pictures, the_save_publishes_pictures_and_lists_and_keeps_the_old_ones) {
    write_known(data_folder() + "products.js", "alt");
    start_with(categories, two_products);
    edit_with_photo(0, solid_jpeg(60, 60, 255, 0, 0));
    create_with_photo("7", solid_jpeg(60, 60, 0, 255, 0));
    save_products();
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(picture_folder_files(), (std::vector<std::string>{"5.jpg", "7.jpg"}));
    EXPECT_NE(read_bytes(picture_path("5")), old_5);
    EXPECT_NE(read_bytes(data_folder() + "products.js"), "alt");

    ASSERT_EQ(backup_sets().size(), 1u);
    EXPECT_EQ(backed_up("data/img/5.jpg"), old_5);
    EXPECT_EQ(backed_up("data/products.js"), "alt");
    EXPECT_EQ(backed_up("Programm/products.dat"), two_products);
    EXPECT_TRUE(form->product_pictures.empty());
    EXPECT_FALSE(form->unsaved.has(content::products));
}

// The second picture cannot be written: the first is not put in place either,
// the lists' files stay, and both pictures still wait.
TEST_F(waiting_pictures, a_picture_that_cannot_be_written_fails_the_whole_save) {
    write_known(data_folder() + "products.js", "alt");
    start_with(categories, two_products);
    edit_with_photo(0, solid_jpeg(60, 60, 255, 0, 0));
    create_with_photo("7", solid_jpeg(60, 60, 0, 255, 0));
    fs::create_directory(native_path(picture_path("7"))); // a folder where the picture goes
    const auto shop_before = shop_files();
    const auto program_before = program_files();

    save_products();
    EXPECT_EQ(first_lines(ui.errors()),
              std::vector<std::string>{"Cannot create file " + picture_path("7")});
    EXPECT_EQ(shop_files(), shop_before);
    EXPECT_EQ(program_files(), program_before);
    EXPECT_EQ(form->product_pictures.pictures().size(), 2u);
    EXPECT_TRUE(form->unsaved.has(content::products));
}

// A new product under another product's number is refused with its picked
// photo, and that product's picture stays as it is, also after a save.
TEST_F(waiting_pictures, a_taken_number_with_a_picked_photo_leaves_the_other_picture_alone) {
    start_with(categories, two_products);
    for (const char* number : {"5", " 5 "}) {
        SCOPED_TRACE(number);
        ui.clear_boxes();
        ASSERT_TRUE(open_dialog(form->button_products_new, [&] {
            fill_dialog(number, "Neu", "Text", 0, "S", "1,00", "7");
            pick_photo("fremd.jpg", solid_jpeg(60, 60, 255, 0, 0));
            QTest::mouseClick(dialog().button_new, Qt::LeftButton);
            EXPECT_EQ(ui.warnings(), std::vector<std::string>{std::string("Die Produktnummer ") +
                                                              number + " ist schon vergeben."});
            EXPECT_TRUE(dialog().isVisible());
        }));
    }
    EXPECT_TRUE(form->product_pictures.empty());
    save_products();
    EXPECT_EQ(read_bytes(picture_path("5")), old_5);
    EXPECT_EQ(records().size(), 2u);
}

TEST_F(waiting_pictures, a_deleted_products_picture_goes_into_the_backup_at_the_save) {
    start_with(categories, two_products);
    select_product(0);
    QTest::mouseClick(form->button_products_delete, Qt::LeftButton);
    EXPECT_EQ(read_bytes(picture_path("5")), old_5); // still there until the save

    // A new product under the same number shows no stale picture and gets none.
    ASSERT_TRUE(open_dialog(form->button_products_new, [&] {
        fill_dialog("5", "Neu", "Text", 0, "S", "1,00", "7");
        QTest::mouseClick(dialog().button_new, Qt::LeftButton);
    }));
    select_product(1);
    ASSERT_TRUE(open_dialog(form->button_products_edit, [&] {
        EXPECT_TRUE(dialog().edit_image->text().isEmpty());
        EXPECT_FALSE(dialog().checkbox_image->isChecked());
    }));

    save_products();
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_TRUE(picture_folder_files().empty());
    EXPECT_EQ(backed_up("data/img/5.jpg"), old_5);
}

TEST_F(waiting_pictures, a_picture_of_a_number_another_product_still_has_stays) {
    start_with(categories, "5|Kerze|Rot|1|10 cm|4,50|19\r\n5|Doppelt|Alt|1|S|1|7\r\n");
    select_product(1);
    QTest::mouseClick(form->button_products_delete, Qt::LeftButton);
    save_products();
    EXPECT_EQ(read_bytes(picture_path("5")), old_5);
}

} // namespace
} // namespace korvana::test
