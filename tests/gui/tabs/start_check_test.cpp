// "Shop prüfen" on a copy of the demo shop with one of each fault planted:
// the findings with their places, the way to each, the move of unused
// pictures into a backup set, and the question before publishing.
#include "demo_shop_fixture.h"
#include "jpeg_fixture.h"
#include "shop_fixture.h"

#include "catalogue/records.h"
#include "check/check_rules.h"
#include "dialogs/check_window.h"
#include "dialogs/product_form.h"
#include "store/codec.h"
#include "store/line_list.h"
#include "widgets/list_box_view.h"
#include "widgets/multi_row_tabs.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace korvana::test {
namespace {

using row = std::vector<std::string>;

// Runs the shop check on a copy of the demo shop and compares what its window lists.
// plant_faults() damages the files while the first form still exists, then replaces that form so
// that a new one loads them, and adds two more faults to unsaved editor texts. in_check_window()
// opens the modal window, waits for the check and runs the test's function inside it; there rows()
// copies the findings, and row_of() with activate() picks one and follows it. Anything needed
// after the window closes is copied out by that function.
class start_check : public demo_shop_test {
protected:
    std::string img() const { return demo_data() + "img/"; }

    // The demo shop with one of each fault: some in its files, some in the
    // working copies, two only in the program's unsaved texts.
    void plant_faults(const std::function<void()>& before_start = {}) {
        import_demo_shop();
        remove_file(img() + "302.jpg");
        // 400 x 400 in place of the expected 300 x 300, for the hint about the picture's size.
        write_bytes(img() + "301.jpg", make_jpeg(solid_picture(400, 400, 9, 9, 9)));
        std::string padded = read_bytes(img() + "102.jpg");
        // Each pass inserts a JPEG application segment right after the two-byte start marker. Its
        // length field 0xEA62 is 60002: two bytes for the field itself and 60000 of filler. Three
        // segments add 180012 bytes without touching the image, and one alone could not, as the
        // field ends at 65535.
        for (int i = 0; i < 3; ++i)
            padded.insert(2, std::string("\xFF\xE2\xEA\x62", 4) + std::string(60000, 'x'));
        write_bytes(img() + "102.jpg", padded);
        // No product has the number 77, so this copy of a valid picture is an unused file.
        write_bytes(img() + "77.jpg", read_bytes(img() + "101.jpg"));

        line_list products = line_list::of_bytes(read_bytes(program.file("products.dat")));
        for (int i = 0; i < products.count(); ++i) {
            std::string line(products.get(i));
            // Gives product 203 a category that does not exist. If the demo data no longer held
            // "|2|", find() would return npos and replace() would throw, so the fault cannot go
            // missing silently; the price of 103 below works the same way.
            if (line.starts_with("203|"))
                products.put(i, line.replace(line.find("|2|"), 3, "|9|"));
            else if (line.starts_with("103|"))
                products.put(i, line.replace(line.find("14,90"), 5, "ab 5"));
        }
        // A second product 201 at the end of the list. The file is in Windows-1252, where \x80 is
        // the euro sign.
        products.add("201|Zweite Seife|doppelt|2|1 St|3,00 \x80|19 %");
        std::string bytes;
        for (const std::string_view line : products.lines())
            bytes += std::string(line) + "\r\n";
        write_bytes(program.file("products.dat"), bytes);
        // Drops the form that loaded the undamaged shop; the start() below then reads the changed
        // files. `before_start` runs between the two, with no form alive, so settings it writes
        // are there when the new form comes up.
        form.reset();
        if (before_start)
            before_start();
        start();
        create_secondary_windows(ui, *form);

        // These two changes stay in the editors and are not saved, so the check can find them only
        // by looking at the program's working state.
        form->memo_agb->appendPlainText(QStringLiteral("<b>Wichtig"));
        form->memo_versand->appendPlainText(QStringLiteral("<a href=\"versand.html\">Versand</a>"));
        // Removes the boxes shown during set-up, so the tests can compare complete lists.
        ui.clear_boxes();
    }

    // Builds the place text as the window shows it, such as "Produkt 302 »...«". Name and
    // quotation marks are joined in Windows-1252 and converted together. The first line with the
    // number wins, so for the doubled 201 the tests write both places out by hand.
    std::string where(const std::string& number) const {
        for (const std::string_view line : form->product_lines.lines())
            if (line.starts_with(number + "|"))
                return cp1252_to_utf8("Produkt " + number + " \xBB" +
                                      std::string(split_product_record(line).name) + "\xAB");
        return "<none>";
    }

    Tcheck_window& window() const { return *form->check_window; }

    // Opens the window with Ctrl+K, waits for its check and runs `inside`.
    void in_check_window(const std::function<void()>& inside) {
        // Created before the key press, because that call does not return until the modal window
        // is closed.
        const next_modal modal([&](QWidget&) {
            // The check goes on after the window has opened; reading the list earlier would give
            // an incomplete result. A failed ASSERT leaves only this function, so `inside` is then
            // not run.
            ASSERT_TRUE(wait_until([&] { return !window().running(); }));
            inside();
        });
        QTest::keyClick(form.get(), Qt::Key_K, Qt::ControlModifier);
        ASSERT_TRUE(modal.shown());
    }

    // Copies the columns severity, place and message into strings, which stay valid after the
    // window has closed or checked again.
    std::vector<row> rows() const {
        std::vector<row> found;
        for (int i = 0; i < window().listview_findings->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = window().listview_findings->topLevelItem(i);
            found.push_back({item->text(0).toStdString(), item->text(1).toStdString(),
                             item->text(2).toStdString()});
        }
        return found;
    }

    // Compares the whole message and gives the first match, or -1. Passing -1 on to activate()
    // fails there on the null item.
    int row_of(const std::string& what) const {
        const auto all = rows();
        for (std::size_t i = 0; i < all.size(); ++i)
            if (all[i][2] == what)
                return static_cast<int>(i);
        return -1;
    }

    void activate(int index, bool by_double_click) {
        QTreeWidget& list = *window().listview_findings;
        QTreeWidgetItem* item = list.topLevelItem(index);
        ASSERT_NE(item, nullptr);
        // Return acts on the current item, so it has to be set first.
        list.setCurrentItem(item);
        if (by_double_click) {
            const QPoint at = list.visualItemRect(item).center();
            // Item views receive mouse events on their viewport, and visualItemRect() is given in
            // its coordinates.
            QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, at);
        } else {
            QTest::keyClick(&list, Qt::Key_Return);
        }
    }
};

TEST_F(start_check, the_demo_shop_as_it_comes_has_no_problems) {
    import_demo_shop();
    EXPECT_EQ(form->button_start_check->text(), "Shop prüfen");
    // Labels are copied inside the window and judged after it has closed.
    QString note, summary;
    in_check_window([&] {
        note = window().label_check_note->text();
        summary = window().label_check_summary->text();
    });
    EXPECT_EQ(window().windowTitle(), "Korvana - Shop prüfen");
    EXPECT_EQ(summary, "Keine Probleme gefunden.");
    EXPECT_EQ(note, "Geprüft wird der Shop, wie er im Programm steht; alles ist gespeichert.");
    EXPECT_TRUE(ui.warnings().empty());
    EXPECT_TRUE(ui.errors().empty());
}

TEST_F(start_check, lists_each_planted_fault_at_its_place_and_writes_nothing) {
    plant_faults();
    // Taken after the faults are planted, so a later difference can only come from the check
    // itself.
    const auto shop_before = snapshot(copy.path());
    const auto program_before = snapshot(program.path());
    std::vector<row> found;
    QString note, summary;
    bool move_enabled = false;
    in_check_window([&] {
        found = rows();
        note = window().label_check_note->text();
        summary = window().label_check_summary->text();
        move_enabled = window().button_check_move->isEnabled();
    });
    // The order is part of the test: errors before hints, and within the errors the products as
    // they stand in the file, with the added 201 last, followed by the texts.
    const std::vector<row> expected{
        {"Fehler", where("103"), "Der Preis »ab 5 \u20ac« ist keine Zahl."},
        {"Fehler", "Produkt 201 »Ziegenmilchseife Honig«",
         "Die Produktnummer 201 hat auch ein anderes Produkt."},
        {"Fehler", where("203"), "Kategorie 9 gibt es nicht."},
        {"Fehler", where("302"), "Das Bild fehlt."},
        {"Fehler", "Produkt 201 »Zweite Seife«",
         "Die Produktnummer 201 hat auch ein anderes Produkt."},
        {"Fehler", "AGB", "Das Tag <b> wird nicht geschlossen."},
        {"Fehler", "Versandkosten", "Der Link auf »versand.html« führt ins Leere."},
        {"Hinweis", where("102"),
         "Die Datei ist 184 KB groß; ein Bild von 300 x 300 Pixel braucht etwa 38 KB."},
        {"Hinweis", where("301"), "Das Bild hat 400 x 400 Pixel statt 300 x 300."},
        {"Hinweis", "data/img/77.jpg", "Bild ohne Produkt"},
    };
    EXPECT_EQ(found, expected);
    EXPECT_EQ(summary, "7 Fehler, 3 Hinweise");
    EXPECT_EQ(note, "Geprüft wird der Shop, wie er im Programm steht, mit den noch nicht "
                    "gespeicherten Änderungen (AGB, Versandkosten).");
    // The unused 77.jpg is what gives the move button something to do.
    EXPECT_TRUE(move_enabled);
    EXPECT_EQ(snapshot(copy.path()), shop_before);
    EXPECT_EQ(snapshot(program.path()), program_before);
}

TEST_F(start_check, enter_on_a_product_opens_it_for_editing) {
    plant_faults();
    std::string number, dialog_caption;
    // Lives outside the function below because the product dialog may open only after the check
    // window has closed.
    std::unique_ptr<next_modal> product_dialog;
    in_check_window([&] {
        // Created inside the check window, so it catches the window that comes next and not the
        // check window itself.
        product_dialog = std::make_unique<next_modal>([&](QWidget&) {
            number = form->product_form->edit_number->text().toStdString();
            dialog_caption = form->product_form->windowTitle().toStdString();
        });
        activate(row_of("Das Bild fehlt."), false);
    });
    // Waits, since the dialog need not have appeared yet when in_check_window() returns.
    ASSERT_TRUE(wait_until([&] { return product_dialog->shown(); }));
    EXPECT_EQ(number, "302");
    EXPECT_EQ(dialog_caption, "Korvana - Produkt editieren");
    EXPECT_EQ(current_tab(), form->page_products);
    EXPECT_EQ(caption().toStdString(), "Korvana - Produkte");
}

TEST_F(start_check, a_double_click_on_a_text_shows_its_page) {
    plant_faults();
    in_check_window(
        [&] { activate(row_of("Der Link auf »versand.html« führt ins Leere."), true); });
    EXPECT_EQ(current_tab(), form->page_texts);
    // The tab alone is not enough: the page within the texts and the focus in the right editor are
    // checked too.
    EXPECT_EQ(form->pagecontrol_texts->currentIndex(), 4);
    EXPECT_EQ(form->focusWidget(), form->memo_versand);
    EXPECT_EQ(caption().toStdString(), "Korvana - Texte");
}

TEST_F(start_check, a_file_is_shown_in_the_file_manager_and_the_window_stays) {
    plant_faults();
    bool still_open = false;
    in_check_window([&] {
        activate(row_of("Bild ohne Produkt"), false);
        // Has to be read in here; once in_check_window() has returned, the window is closed in any
        // case.
        still_open = window().isVisible();
    });
    EXPECT_TRUE(still_open);
    // The `ui` of the test records the path, with the separators of the platform, where it can be
    // compared.
    EXPECT_EQ(ui.shown_in_file_manager,
              std::vector<std::string>{with_native_separators(img() + "77.jpg")});
}

TEST_F(start_check, unused_pictures_go_into_a_backup_set_after_the_question) {
    plant_faults();
    std::vector<row> after;
    in_check_window([&] {
        window().button_check_move->click(); // Cancel
        ASSERT_TRUE(file_exists(img() + "77.jpg"));
        // The first click had no answer queued and left the file in place; this one is confirmed.
        ui.confirm_answers.push_back(true);
        window().button_check_move->click();
        // The move is followed by a new check, and `after` is meant to hold its result.
        ASSERT_TRUE(wait_until([&] { return !window().running(); }));
        after = rows();
    });
    EXPECT_EQ(ui.texts_of(shown_box::confirm).size(), 2u);
    EXPECT_EQ(ui.texts_of(shown_box::confirm).front(),
              "Soll das Bild, das kein Produkt benutzt, aus dem Shop in eine Sicherung "
              "verschoben werden?\r\rÜber »Sicherung wiederherstellen« auf dem Tab Optionen "
              "lässt es sich zurückholen.");
    EXPECT_FALSE(file_exists(img() + "77.jpg"));
    // 77.jpg was made as a copy of 101.jpg, so that picture still tells what the backup must
    // contain.
    EXPECT_EQ(backed_up("data/img/77.jpg"), read_bytes(img() + "101.jpg"));
    // Ten findings were planted and one is solved. The hint about 301 moves up to the last place.
    EXPECT_EQ(after.size(), 9u);
    EXPECT_EQ(after.back()[2], "Das Bild hat 400 x 400 Pixel statt 300 x 300.");
}

TEST_F(start_check, the_button_follows_the_other_two_and_needs_a_data_folder) {
    // Starts without importing the demo shop, so no data folder is set and the check ends with the
    // warning.
    start();
    EXPECT_EQ(form->button_start_shop->nextInFocusChain(), form->button_start_publish);
    EXPECT_EQ(form->button_start_publish->nextInFocusChain(), form->button_start_check);
    form->button_start_check->click();
    EXPECT_EQ(ui.warnings(),
              std::vector<std::string>{"Sie haben kein Korvana-Data-Verzeichnis angegeben!"});
}

TEST_F(start_check, publishing_names_the_errors_in_its_question) {
    // Passed as `before_start`, so the form comes up with publishing already set up.
    plant_faults([this] {
        settings_file config(config_path());
        config.write_setting("publish", "host", "127.0.0.1");
        config.write_setting("publish", "port", "1");
        config.write_setting("publish", "user", "shop");
        config.write_setting("publish", "folder", "www");
        config.write_setting("publish", "login", "password");
    });
    if (!form->button_start_publish->isEnabled())
        GTEST_SKIP() << "built without publishing";
    // The question gets no answer and thus counts as Cancel. Nothing is sent to port 1, which is
    // why no error box is expected at the end.
    form->button_start_publish->click();
    // One question covers both matters. It counts the 7 errors and leaves out the 3 hints, then
    // names the texts that are not saved.
    EXPECT_EQ(ui.texts_of(shown_box::confirm),
              std::vector<std::string>{"Der Shop hat 7 Fehler (Shop prüfen).\rDie AGB und die "
                                       "Versandkosten sind noch nicht gespeichert. Trotzdem "
                                       "veröffentlichen?"});
    EXPECT_TRUE(ui.errors().empty());
}

} // namespace
} // namespace korvana::test
