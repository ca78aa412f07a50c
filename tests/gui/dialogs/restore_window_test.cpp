// The restore window: the sets newest first, the files of the selected one,
// the confirmation and the ways to close it.

#include "dialogs/restore_window.h"
#include "fake_platform.h"
#include "file_helpers.h"
#include "modal.h"
#include "temp_folder.h"

#include "shop/script_files.h"
#include "shop_fixture.h"
#include "store/save_batch.h"

#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace korvana::test {
namespace {

// A fixed time of saving; tests add seconds to it, so the order of the sets does not depend on the
// clock.
const std::time_t evening = 1'800'000'000;

// The program folder holds the backup sets and the shop folder the files they belong to. Both are
// temporary and fresh for each test, as are the fake platform, which records the questions asked,
// and the window.
class restore_window : public ::testing::Test {
protected:
    temp_folder program;
    temp_folder shop;
    fake_platform ui;
    Trestore_window window{ui};

    // With agb.html present from the start, the first save replaces it, while neu.js is new to
    // that save.
    restore_window() { write_bytes(shop.file("agb.html"), "alt"); }

    // Saves two files as one batch, which becomes one set dated `when`. The first call in a test
    // creates neu.js and later ones replace it, so the same call leaves different sets.
    void save(const char* kind, const std::string& file, std::time_t when) {
        save_batch batch({program.path(), shop.path()}, kind);
        batch.write(shop.file(file), "neu");
        batch.write(shop.file("neu.js"), "neu");
        batch.publish(when);
    }

    // Returns the name of the chosen set, or nothing. The helper is created first because
    // choose_set() does not return until the window closes.
    std::optional<std::string> choose(const std::function<void()>& inside) {
        const next_modal modal([&](QWidget&) {
            window.activateWindow();
            inside();
        });
        return window.choose_set({program.path(), shop.path()});
    }

    static QStringList lines(const QListWidget& list) {
        QStringList texts;
        for (int i = 0; i < list.count(); ++i)
            texts << list.item(i)->text();
        return texts;
    }
};

TEST_F(restore_window, lists_the_sets_newest_first_and_the_files_of_the_selected_one) {
    save("Text", "agb.html", evening);
    save("Kategorien", "agb.html", evening + 60);
    // Filled while the window is open and compared after it has closed. first_files is read before
    // any key press, so it shows that the newest set is selected on opening.
    QStringList sets, first_files, second_files;
    const auto chosen = choose([&] {
        sets = lines(*window.listbox_sets);
        first_files = lines(*window.listbox_files);
        // Down moves to the older set, and the file list has to follow the selection at once.
        QTest::keyClick(window.listbox_sets, Qt::Key_Down);
        second_files = lines(*window.listbox_files);
        QTest::keyClick(&window, Qt::Key_Escape);
    });
    EXPECT_FALSE(chosen);
    EXPECT_EQ(window.windowTitle(), "Korvana - Sicherung wiederherstellen");
    ASSERT_EQ(sets.size(), 2);
    EXPECT_TRUE(sets[0].endsWith("  Kategorien")) << sets[0].toStdString();
    // The set was saved as "Text", but the window names it after the file agb.html. Only the end
    // of the line is compared, as the name stands last.
    EXPECT_TRUE(sets[1].endsWith("  AGB")) << sets[1].toStdString();
    // The first save created neu.js, the second found it there.
    EXPECT_EQ(first_files, (QStringList{"agb.html", "neu.js"}));
    // This set dates from before neu.js existed, so going back to it means removing that file.
    EXPECT_EQ(second_files, (QStringList{"agb.html", "neu.js (neu, wird entfernt)"}));
    EXPECT_EQ(window.button_restore->text(), "Wiederherstellen");
    EXPECT_EQ(window.button_close->text(), "Schließen");
}

TEST_F(restore_window, restores_only_after_the_confirmation) {
    save("Text", "agb.html", evening);
    const std::string name = backup_set_names(program.path()).front();
    // The answers are used in order: the first click is refused, the second confirmed.
    ui.confirm_answers = {false, true};
    bool open_after_cancel = false;
    const auto chosen = choose([&] {
        QTest::mouseClick(window.button_restore, Qt::LeftButton);
        // Has to be noted here, since the window is closed by the time choose() returns.
        open_after_cancel = window.isVisible();
        QTest::mouseClick(window.button_restore, Qt::LeftButton);
    });
    EXPECT_TRUE(open_after_cancel);
    EXPECT_EQ(chosen, name);
    // Guards the access to ui.boxes[0] below; each click must have asked once.
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[0].kind, shown_box::confirm);
    EXPECT_EQ(ui.boxes[0].text, "Die Dateien der Sicherung vom " + backup_set_date(name) +
                                    " werden wiederhergestellt; was sie ersetzen, wird vorher "
                                    "selbst gesichert. Danach startet das Programm neu. "
                                    "Fortfahren?");
    // The save had turned "alt" into "neu", so a restore done by the window would show as "alt".
    EXPECT_EQ(read_bytes(shop.file("agb.html")), "neu"); // the window itself writes nothing
}

// Category 6 renumbered to 7 and saved with its product, then the older
// products come back: the question says what that undoes; Cancel writes
// nothing.
TEST_F(restore_window, the_question_names_later_saves_and_products_without_category) {
    const std::string data = shop.file("data") + native_separator;
    std::filesystem::create_directories(native_path(data));
    const auto save_list = [&](const array_script& script, std::vector<std::string> records) {
        save_record_list(script, data, program.path(), line_list(std::move(records)));
    };
    save_list(category_script, {"6|Kerzen"});
    save_list(product_script, {"1|A|a|6|s|1,00|19"});
    // Saving the same record again gives a set that holds the list as it was before, with product
    // 1 in category 6.
    save_list(product_script, {"1|A|a|6|s|1,00|19"}); // the set restored below
    // Category 6 is gone from here on, so the product in the set above points to nothing once it
    // is restored.
    save_list(category_script, {"7|Kerzen"});
    // This save and the next are the two the question counts; the category save before them is not
    // among the product saves.
    save_list(product_script, {"1|A|a|7|s|1,00|19"});
    save_list(product_script, {"1|A|a|7|s|1,00|19", "2|B|b|7|s|1,00|19"});
    // Taken after the last save, so a difference at the end can come from the window alone.
    const auto before = snapshot(program.path());
    // The names run from oldest to newest, the reverse of the window's list.
    const std::string oldest = backup_set_names(program.path()).front();

    ui.confirm_answers = {false};
    const auto chosen = choose([&] {
        // The list shows the newest set first, so the oldest is in the last row.
        window.listbox_sets->setCurrentRow(window.listbox_sets->count() - 1);
        QTest::mouseClick(window.button_restore, Qt::LeftButton);
        // The refused question leaves the window open, so it has to be closed separately.
        QTest::mouseClick(window.button_close, Qt::LeftButton);
    });
    EXPECT_FALSE(chosen);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text,
              "Die Dateien der Sicherung vom " + backup_set_date(oldest) +
                  " werden wiederhergestellt; was sie ersetzen, wird vorher selbst gesichert.\r\r"
                  "Danach wurden die Produkte noch 2-mal gespeichert; diese Änderungen gehen "
                  "verloren.\r"
                  "1 Produkt verweist danach auf die Kategorie 6, die es nicht mehr gibt.\r\r"
                  "Danach startet das Programm neu. Fortfahren?");
    EXPECT_EQ(snapshot(program.path()), before);
}

TEST_F(restore_window, schliessen_closes_without_a_choice) {
    // A set exists, so there is something the window could return, and Schließen still has to give
    // nothing.
    save("Text", "agb.html", evening);
    const auto chosen = choose([&] { QTest::mouseClick(window.button_close, Qt::LeftButton); });
    EXPECT_FALSE(chosen);
    EXPECT_TRUE(ui.boxes.empty());
}

} // namespace
} // namespace korvana::test
