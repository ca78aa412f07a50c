// The restore through the Options tab: a deleted and saved product comes
// back with its picture, the unsaved changes are asked about first, a
// damaged set writes nothing, and the program restarts.

#include "products_fixture.h"
#include "shop_fixture.h"

#include "dialogs/restore_window.h"

#include <QListWidget>
#include <QPushButton>

#include <filesystem>
#include <map>

namespace korvana::test {
namespace {

namespace fs = std::filesystem;

const std::string categories = "1|Kerzen\r\n";
const std::string two_products = "5|Kerze|Rot|1|10 cm|4,50|19\r\n"
                                 "6|Seife|Mild|1|100 g|3,00|7\r\n";

// delete_and_save_a_product has to run first: it leaves behind the backup set that still has
// product 5 and records before_delete. restore_newest then fills set_lines and window_shown, which
// stay empty and false if the window never opens.
class restore_tab_test : public products_test {
protected:
    std::map<std::string, std::string> before_delete;
    QStringList set_lines;
    bool window_shown = false;

    // Products 5 and 6 saved with their pictures, then 5 deleted and saved.
    void delete_and_save_a_product() {
        write_bytes(picture_path("5"), solid_jpeg(100, 80, 0, 0, 200));
        write_bytes(picture_path("6"), solid_jpeg(100, 80, 200, 0, 0));
        start_with(categories, two_products);
        // The snapshot follows a save through the form, so before_delete holds the files as the
        // program writes them, and the restored files can be compared with it byte for byte.
        save_products();
        before_delete = shop_and_program();
        select_product(0);
        QTest::mouseClick(form->button_products_delete, Qt::LeftButton);
        save_products();
        ASSERT_FALSE(fs::exists(native_path(picture_path("5"))));
    }

    // Every file by its path, but the backup sets.
    std::map<std::string, std::string> shop_and_program() const {
        auto files = snapshot(shop.path());
        files.merge(snapshot(program.path()));
        // The number of sets grows with a restore, so without this the comparison with
        // before_delete could not match even after a complete restore.
        std::erase_if(files, [this](const auto& file) {
            return file.first.starts_with(program.file("Sicherungen"));
        });
        return files;
    }

    // Clicks the button; inside the window, the newest set is restored.
    void restore_newest() {
        // The answer must be queued and the window's handler in place before the button is
        // clicked, because that click returns only once the window has closed. This answer is used
        // up by the restore's own question.
        ui.confirm_answers.push_back(true);
        const next_modal modal([&](QWidget& shown) {
            ASSERT_EQ(&shown, form->restore_window);
            for (int i = 0; i < form->restore_window->listbox_sets->count(); ++i)
                set_lines << form->restore_window->listbox_sets->item(i)->text();
            // No row is chosen here, so what gets restored is the set the window selects by
            // itself.
            QTest::mouseClick(form->restore_window->button_restore, Qt::LeftButton);
        });
        QTest::mouseClick(form->button_options_restore, Qt::LeftButton);
        window_shown = modal.shown();
    }

    void expect_restart() {
        EXPECT_EQ(ui.started_programs, std::vector<std::string>{program_file()});
        EXPECT_EQ(ui.end_requests, 1);
    }
};

TEST_F(restore_tab_test, brings_a_deleted_product_back_with_its_picture_and_restarts) {
    delete_and_save_a_product();
    // Counted after the two saves, so the one set more expected below is the restore's own.
    const std::size_t sets_before = backup_sets().size();
    const auto after_delete = shop_and_program();
    click_tab(form->page_options);
    restore_newest();

    EXPECT_TRUE(window_shown);
    ASSERT_FALSE(set_lines.isEmpty());
    // The deletion took away the picture of product 5 only, since product 6 kept its own, hence
    // one picture in the set. The start of the line is left unchecked.
    EXPECT_TRUE(set_lines[0].endsWith("  Produkte, 1 Bild")) << set_lines[0].toStdString();
    EXPECT_EQ(shop_and_program(), before_delete); // products.js, products.dat, 5.jpg
    ASSERT_EQ(backup_sets().size(), sets_before + 1);
    // The restore backs up what it overwrites: the new set holds the files as they stood after the
    // deletion, not the restored ones.
    EXPECT_EQ(backed_up("data/products.js"), after_delete.at(data_folder() + "products.js"));
    EXPECT_EQ(backed_up("Programm/products.dat"), after_delete.at(program.file("products.dat")));
    EXPECT_EQ(backed_up("Sicherung.txt").rfind("Wiederherstellung\r\n", 0), 0u);
    ASSERT_EQ(ui.confirm_answers.size(), 0u);
    expect_restart();
    EXPECT_FALSE(form->unsaved.any());
}

TEST_F(restore_tab_test, asks_about_unsaved_changes_before_the_window) {
    delete_and_save_a_product();
    // Row 0 is now product 6, as 5 is already gone. This second deletion stays unsaved and so is
    // what the question is about.
    select_product(0);
    QTest::mouseClick(form->button_products_delete, Qt::LeftButton);
    click_tab(form->page_options);
    ui.clear_boxes();
    const auto files = shop_and_program();

    ui.confirm_answers.push_back(false); // keep the changes
    QTest::mouseClick(form->button_options_restore, Qt::LeftButton);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, form->unsaved.closing_question(0).toStdString());
    EXPECT_FALSE(form->restore_window->isVisible());
    EXPECT_EQ(shop_and_program(), files);

    // With the answer restore_newest adds, two are queued: the first for the unsaved changes, the
    // second for the restore.
    ui.confirm_answers.push_back(true); // drop them
    restore_newest();
    EXPECT_TRUE(window_shown);
    EXPECT_EQ(shop_and_program(), before_delete);
    expect_restart();
}

TEST_F(restore_tab_test, a_damaged_set_is_refused_with_nothing_written) {
    delete_and_save_a_product();
    // backup_sets gives the newest set last. The path has native separators because the error
    // message quotes it that way.
    const std::string newest =
        with_native_separators(program.file("Sicherungen/" + backup_sets().back() + "/"));
    fs::remove(native_path(newest + "data/img/5.jpg"));
    const auto files = shop_and_program();
    const std::size_t sets_before = backup_sets().size();
    click_tab(form->page_options);
    restore_newest();

    EXPECT_EQ(ui.errors(), std::vector<std::string>{
                               "Die Datei " + newest + with_native_separators("data/img/5.jpg") +
                               " der Sicherung kann nicht gelesen werden. Es wurde "
                               "nichts wiederhergestellt."});
    EXPECT_EQ(shop_and_program(), files);
    EXPECT_EQ(backup_sets().size(), sets_before);
    EXPECT_TRUE(ui.started_programs.empty());
    EXPECT_EQ(ui.end_requests, 0);
}

TEST_F(restore_tab_test, without_a_data_folder_warns_and_opens_nothing) {
    write_config("", "100", "80");
    start();
    // The window has to exist before its visibility can be checked below.
    create_secondary_windows(ui, *form);
    QTest::mouseClick(form->button_options_restore, Qt::LeftButton);
    EXPECT_EQ(ui.warnings(),
              std::vector<std::string>{"Sie haben kein Korvana-Data-Verzeichnis angegeben!"});
    EXPECT_FALSE(form->restore_window->isVisible());
}

} // namespace
} // namespace korvana::test
