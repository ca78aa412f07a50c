// Start-up of the main window: the window itself, the loading order, the
// file-open error of one working copy, 8-bit working copies, closing.

#include "main_form_fixture.h"
#include "message_helpers.h"

#include "platform/widget_text.h"
#include "widgets/dialog_parts.h"
#include "widgets/list_box_view.h"
#include "widgets/multi_row_tabs.h"
#include "widgets/text_box.h"

#include "catalogue/records.h"
#include "line_helpers.h"
#include "store/line_list.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace korvana::test {
namespace {

using startup_test = main_form_test;

// Reads the entries as the box hands them out, as std::string in the bytes of the code page, so
// they compare directly with the lines of the working copies.
std::vector<std::string> list_entries(const list_box_view& box) {
    std::vector<std::string> entries;
    for (int i = 0; i < box.count(); ++i)
        entries.push_back(box.get(i));
    return entries;
}

// The next widget that Tab reaches.
QWidget* next_tab_stop(QWidget* widget) {
    // The focus chain is a ring, so the search starts behind `widget` and would come back to it
    // last. It ends only if some widget in the ring takes Tab. Hidden and disabled widgets count
    // too, although a real Tab key skips them; that way the order can be checked while buttons
    // such as Edit are still disabled.
    QWidget* next = widget->nextInFocusChain();
    // Tests the Tab bit alone: StrongFocus and WheelFocus contain it, ClickFocus and NoFocus
    // don't.
    while (!(next->focusPolicy() & Qt::TabFocus))
        next = next->nextInFocusChain();
    return next;
}

TEST_F(startup_test, window_is_fixed_at_its_place_with_five_tabs_and_start_active) {
    start();
    EXPECT_EQ(form->size(), main_window_size);
    // Equal minimum and maximum sizes are what keeps the user from resizing the window.
    EXPECT_EQ(form->minimumSize(), form->maximumSize());
    EXPECT_EQ(form->pos(), QPoint(100, 100));
    EXPECT_FALSE(form->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(form->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(caption(), "Korvana - Verwaltung");

    QStringList tabs;
    for (int i = 0; i < form->pagecontrol->count(); ++i)
        tabs << form->pagecontrol->tabText(i);
    EXPECT_EQ(tabs, QStringList({"Start", "Texte", "Kategorien", "Produkte", "Optionen"}));
    EXPECT_EQ(current_tab(), form->page_start);
    // The inner tabs open on AGB, which is the second of the seven, not the first.
    EXPECT_EQ(form->pagecontrol_texts->currentWidget(), form->pagetext_agb);

    QStringList texts;
    for (int i = 0; i < form->pagecontrol_texts->count(); ++i)
        texts << form->pagecontrol_texts->tabText(i);
    EXPECT_EQ(texts, QStringList({"Startseite", "AGB", "Impressum", "Kontaktinfos", "Versandkosten",
                                  "Widerruf", "Wir über uns"}));

    EXPECT_EQ(form->image->pixmap().size(), QSize(98, 111));
    QStringList welcome;
    for (QLabel* label :
         {form->label_start_a, form->label_start_b, form->label_start_c, form->label_start_d,
          form->label_start_e, form->label_start_f, form->label_start_g})
        welcome << label->text();
    // Joined into one string, the seven labels are compared at once, so a swapped line fails as
    // well as a wrong one.
    EXPECT_EQ(welcome.join('|'), "Herzlich Willkommen|bei der Korvana - Verwaltung|"
                                 "Über diese Verwaltung können|Sie einfach neue Kategorien und|"
                                 "Produkte anlegen und verwalten.|Ebenso lassen sich einige Texte|"
                                 "editieren und Bilder können mitbearbeitet werden.");
}

// Every label and button of every tab shows its whole caption.
TEST_F(startup_test, every_caption_fits_its_control) {
    start();
    for (int i = 0; i < form->pagecontrol->count(); ++i) {
        // With its signals blocked, the page control changes the page without telling its
        // receivers, so only the display changes and no handler for a tab change runs.
        form->pagecontrol->blockSignals(true);
        form->pagecontrol->setCurrentIndex(i);
        form->pagecontrol->blockSignals(false);
        // Every text tab is shown under every main tab: with five and seven tabs that makes 35
        // passes, and captions outside the text tabs are measured repeatedly.
        for (int j = 0; j < form->pagecontrol_texts->count(); ++j) {
            form->pagecontrol_texts->setCurrentIndex(j);
            // Lets pending layout and show events run, since sizes read before them could be out
            // of date.
            QCoreApplication::processEvents();
            for (QWidget* w : form->pagecontrol->currentWidget()->findChildren<QWidget*>()) {
                // Widgets on pages that aren't in front are skipped here and measured in the pass
                // that shows them.
                if (!w->isVisible())
                    continue;
                QString text;
                if (auto* label = qobject_cast<QLabel*>(w))
                    text = shown_text(*label);
                else if (auto* button = qobject_cast<QAbstractButton*>(w))
                    text = button->text();
                // Catches empty captions as well as widgets that are neither label nor button, for
                // which `text` was never set.
                if (text.isEmpty())
                    continue;
                SCOPED_TRACE(text.toStdString());
                // Both sizes are in pixels and use the widget's own font, so a control with a
                // larger font needs more room for the same words.
                EXPECT_GE(w->width(), w->fontMetrics().horizontalAdvance(text));
                EXPECT_GE(w->height(), w->fontMetrics().height());
            }
        }
    }
}

TEST_F(startup_test, keyboard_focus_follows_the_listed_order) {
    start();
    // Neither the inner tab control nor its row of tabs may take the focus, otherwise Tab would
    // stop there on its way between a text and its button.
    EXPECT_EQ(form->pagecontrol_texts->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(form->pagecontrol_texts->rows()->focusPolicy(), Qt::NoFocus);
    // By default Tab types a tab character into a QPlainTextEdit; with tabChangesFocus it moves
    // on, so the save button can be reached by keyboard.
    for (QPlainTextEdit* memo :
         {form->memo_welcome, form->memo_agb, form->memo_impressum, form->memo_kontakt,
          form->memo_versand, form->memo_widerruf, form->memo_wir})
        EXPECT_TRUE(memo->tabChangesFocus());
    EXPECT_EQ(next_tab_stop(form->memo_agb), form->button_agb);

    // The two lists don't share one order: Save comes last for the categories but straight after
    // New for the products.
    const std::vector<QWidget*> categories = {
        form->listbox_categories,       form->button_categories_edit, form->button_categories_new,
        form->button_categories_delete, form->button_categories_down, form->button_categories_up,
        form->button_categories_save};
    const std::vector<QWidget*> products = {
        form->listbox_products,     form->button_products_edit,   form->button_products_new,
        form->button_products_save, form->button_products_delete, form->button_products_down,
        form->button_products_up};
    for (const auto& chain : {categories, products}) {
        // Compares neighbours, so seven widgets give six pairs. Writing i + 1 < size() avoids
        // size() - 1, which would wrap round for an empty chain.
        for (std::size_t i = 0; i + 1 < chain.size(); ++i)
            EXPECT_EQ(next_tab_stop(chain[i]), chain[i + 1]) << i;
    }
}

TEST_F(startup_test, missing_config_gives_empty_folder_and_sizes_zero) {
    start();
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(form->edit_directory->text(), "");
    EXPECT_EQ(form->edit_options_size_width->text(), "0");
    EXPECT_EQ(form->edit_options_size_height->text(), "0");
    EXPECT_EQ(form->data_dir, "");
    EXPECT_EQ(form->image_width, 0);
    EXPECT_EQ(form->image_height, 0);
    EXPECT_TRUE(form->edit_directory->isReadOnly());
    // Reading absent settings must not create the file.
    EXPECT_FALSE(std::filesystem::exists(native_path(config_path())));
}

TEST_F(startup_test, settings_are_read_into_fields_and_members_without_any_check) {
    // The height is given in hexadecimal: 0x20 is 2 * 16 = 32, and the field shows the number
    // read, not the text from the file.
    write_config(data_folder(), "30", "0x20");
    start();
    EXPECT_EQ(form->edit_directory->text(), path_to_qt(data_folder()));
    EXPECT_EQ(form->data_dir, data_folder());
    EXPECT_EQ(form->edit_options_size_width->text(), "30");
    EXPECT_EQ(form->edit_options_size_height->text(), "32");
    EXPECT_EQ(form->image_width, 30);
    EXPECT_EQ(form->image_height, 32);
}

TEST_F(startup_test, smooth_1_ticks_the_smoothing_box) {
    write_config(data_folder(), "300", "300");
    // write_config is given only the folder and the two sizes, so the smoothing setting is added
    // to the same file afterwards, before start() reads it.
    settings_file(config_path()).write_setting("image", "smooth", "1");
    start();
    EXPECT_TRUE(form->checkbox_options_smooth->isChecked());
    EXPECT_TRUE(form->smooth_pictures);
}

TEST_F(startup_test, unreadable_size_values_read_as_zero) {
    // 12abc doesn't count as 12: one wrong character makes the whole value 0, as does an empty
    // value. Neither brings up a box.
    write_config("", "12abc", "");
    start();
    EXPECT_EQ(form->edit_options_size_width->text(), "0");
    EXPECT_EQ(form->edit_options_size_height->text(), "0");
    EXPECT_TRUE(ui.boxes.empty());
}

// Temporary files of killed saves go at start-up from the program folder, the
// shop's root, the data folder and the picture folder; nothing else there,
// nor elsewhere.
TEST_F(startup_test, stale_temporary_files_of_our_saves_are_removed) {
    write_config(data_folder(), "60", "60");
    // The picture folder has to exist before the loop below can write files into it.
    std::filesystem::create_directory(native_path(data_folder() + "img"));
    // These names have a leading dot, the name of the target file and the ending .korvana-tmp, and
    // they lie directly in one of the four folders that are cleaned.
    const std::vector<std::string> stale = {
        program.file(".products.dat.korvana-tmp"), program.file(".config.ini.korvana-tmp"),
        data_folder() + ".welcome.js.korvana-tmp", data_folder() + "img/.A1.jpg.korvana-tmp",
        shop.file(".agb.html.korvana-tmp")};
    // Each of these misses one condition: the leading dot (notes, products.js), the ending
    // (.Xy12Zw, .bak), both (A1.jpg), or the folder, as alt has a file with a matching name but
    // isn't one of the four.
    const std::vector<std::string> kept = {program.file("notes.korvana-tmp"),
                                           program.file(".products.dat.Xy12Zw"),
                                           data_folder() + "products.js.korvana-tmp",
                                           data_folder() + ".welcome.js.bak",
                                           data_folder() + "img/A1.jpg",
                                           shop.file("alt/.agb.html.korvana-tmp")};
    std::filesystem::create_directory(native_path(shop.file("alt")));
    for (const auto& path : stale)
        write_bytes(path, "half a save");
    for (const auto& path : kept)
        write_bytes(path, "kept");

    start();
    for (const auto& path : stale)
        EXPECT_FALSE(std::filesystem::exists(native_path(path))) << path;
    // Comparing the content shows that a file was neither removed nor emptied or rewritten.
    for (const auto& path : kept)
        EXPECT_EQ(read_bytes(path), "kept") << path;
    EXPECT_TRUE(ui.boxes.empty());
}

// One working copy that cannot be read empties only its own box: the error
// names it, every other text and both lists load.
TEST_F(startup_test, a_missing_agb_shows_its_error_and_everything_else_loads) {
    // Each line names its own file, so a text that lands in the wrong box is noticed.
    for (const char* name : working_copies)
        write_bytes(program.file(name), std::string("Zeile aus ") + name + "\r\n");
    write_bytes(program.file("categories.dat"), "1|Schuhe\r\n");
    write_bytes(program.file("products.dat"), "1|Tisch|d|1|s|p|m\r\n");
    // The loop has written agb.dat too; removing it leaves exactly one unreadable text.
    std::filesystem::remove(native_path(program.file("agb.dat")));
    start();

    // Has to be an ASSERT, because the next lines read boxes[0], which doesn't exist if no box was
    // shown.
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].kind, shown_box::error);
    EXPECT_EQ(ui.boxes[0].text, "Cannot open file " + program.file("agb.dat") +
                                    "\rDie Datei konnte nicht gelesen werden: Sie fehlt, ist ein "
                                    "Ordner oder ist von einem anderen Programm gesperrt. Prüfen "
                                    "Sie, ob sie dort liegt, und schließen Sie Programme, die sie "
                                    "geöffnet haben.");
    EXPECT_TRUE(form->memo_agb->toPlainText().isEmpty());
    const std::pair<QPlainTextEdit*, const char*> loaded[] = {
        {form->memo_welcome, "welcome.dat"},   {form->memo_impressum, "impressum.dat"},
        {form->memo_kontakt, "kontakt.dat"},   {form->memo_versand, "versand.dat"},
        {form->memo_widerruf, "widerruf.dat"}, {form->memo_wir, "wir.dat"}};
    for (const auto& [memo, name] : loaded)
        EXPECT_EQ(text_box_lines(*memo),
                  std::vector<std::string>{std::string("Zeile aus ") + name});
    EXPECT_EQ(lines_of(form->category_lines), std::vector<std::string>{"1|Schuhe"});
    EXPECT_EQ(lines_of(form->product_lines), std::vector<std::string>{"1|Tisch|d|1|s|p|m"});
    // The window runs on: the start state is complete.
    EXPECT_EQ(current_tab(), form->page_start);
    EXPECT_EQ(caption(), "Korvana - Verwaltung");
    EXPECT_FALSE(form->button_categories_edit->isEnabled());
    EXPECT_TRUE(form->button_categories_new->isEnabled());
}

TEST_F(startup_test, missing_products_keeps_the_loaded_categories) {
    write_bytes(program.file("categories.dat"), "1|Schuhe\r\n");
    std::filesystem::remove(native_path(program.file("products.dat")));
    start();
    // Compares only the first line of the error, up to the path. The advice that follows the \r is
    // checked in full in the test for agb.dat.
    EXPECT_EQ(first_lines(ui.errors()),
              std::vector<std::string>{"Cannot open file " + program.file("products.dat")});
    EXPECT_EQ(form->listbox_categories->count(), 1);
    EXPECT_EQ(form->product_lines.count(), 0);
}

// Bytes 128-255 of the working copies are shown as the code page's characters
// and come back from the boxes as the same bytes.
TEST_F(startup_test, eight_bit_working_copies_are_shown_and_kept_unchanged) {
    // The literal is split because e is a hex digit: \xDFe would be read as one escape. The bytes
    // 81, 8D, 8F, 90 and 9D have no character in Windows-1252, so they show whether undefined
    // bytes survive the way into the box and back.
    const std::string welcome = "Gr\xFC\xDF"
                                "e \x80 \x81\x8D\x8F\x90\x9D \xA0\xFF\r\n";
    const std::string agb = "\xC4\xD6\xDC\r\n\r\nZeile mit | und ' und \\\r\n";
    // Unlike in a text, the empty line between the two categories is dropped on loading: three
    // lines in the file give two entries.
    const std::string categories = "1|Sch\xFChe\r\n\r\n2|\x80uro\r\n";
    const std::string products = "7|M\xF6"
                                 "bel|d|1|s|p|m\r\n";
    write_bytes(program.file("welcome.dat"), welcome);
    write_bytes(program.file("agb.dat"), agb);
    write_bytes(program.file("categories.dat"), categories);
    write_bytes(program.file("products.dat"), products);
    start();
    ASSERT_TRUE(ui.boxes.empty());

    // text_box_lines turns the shown characters back into code page bytes, and join_lines puts
    // \r\n after each line, so the result must equal the whole file.
    EXPECT_EQ(join_lines(text_box_lines(*form->memo_welcome)), welcome);
    EXPECT_EQ(join_lines(text_box_lines(*form->memo_agb)), agb);
    EXPECT_EQ(form->memo_welcome->toPlainText().left(5), QString::fromUtf8("Grüße"));
    // U+20AC is the euro sign, which the code page stores as byte 80.
    EXPECT_TRUE(form->memo_welcome->toPlainText().contains(QChar(0x20AC)));

    EXPECT_EQ(lines_of(form->category_lines),
              (std::vector<std::string>{"1|Sch\xFChe", "2|\x80uro"}));
    EXPECT_EQ(list_entries(*form->listbox_categories),
              (std::vector<std::string>{startup_list_line("1", "Sch\xFChe"),
                                        startup_list_line("2", "\x80uro")}));
    EXPECT_EQ(lines_of(form->product_lines), std::vector<std::string>{"7|M\xF6"
                                                                      "bel|d|1|s|p|m"});
    EXPECT_EQ(list_entries(*form->listbox_products),
              std::vector<std::string>{startup_list_line("7", "M\xF6"
                                                              "bel")});
    // Asks the model behind the list for what the user sees, as Unicode, whereas list_entries
    // above compares bytes.
    const QModelIndex first = form->listbox_categories->model()->index(0, 0);
    EXPECT_EQ(first.data().toString(), QString::fromUtf8("1        Schühe"));
}

TEST_F(startup_test, closing_without_changes_asks_nothing_and_writes_nothing) {
    write_bytes(program.file("agb.dat"), "alt\r\n");
    start();
    // close() returns true only if the window accepted the closing; a refusal would give false.
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(read_bytes(program.file("agb.dat")), "alt\r\n");
    EXPECT_FALSE(std::filesystem::exists(native_path(config_path())));
}

// A NUL in a text's working copy: the text shows what comes before it, the
// error box says where the rest went, and the text's first save asks before
// it drops the rest (Cancel writes nothing).
TEST_F(startup_test, a_nul_in_a_text_is_reported_with_its_line_and_its_first_save_asks) {
    write_config(data_folder(), "60", "60");
    // The length is needed because a string built from the bare literal would end at the NUL. The
    // three lines take 7 + 9 + 8 = 24 bytes, the NUL and each \r\n included.
    const std::string cut("Erste\r\nZwei\0te\r\nDritte\r\n", 24);
    write_bytes(program.file("agb.dat"), cut);
    start();
    EXPECT_EQ(form->memo_agb->toPlainText(), "Erste\nZwei");
    EXPECT_EQ(ui.errors(), std::vector<std::string>{
                               "Die Datei agb.dat enthält in Zeile 2 ein Nullzeichen. Geladen "
                               "wurde nur, was davor steht: der Rest von Zeile 2 und die Zeile "
                               "danach wurden nicht geladen."});
    const std::string question =
        "Die Datei agb.dat wurde beim Start nur bis zum Nullzeichen in Zeile 2 geladen. Wenn Sie "
        "jetzt speichern, fallen der Rest von Zeile 2 und die Zeile danach weg, im Shop wie in der "
        "Arbeitskopie. Trotzdem speichern?";
    // The warning belongs to the one text that was cut, so saving another neither asks nor uses up
    // the question.
    form->button_impressum->click(); // another text asks nothing
    EXPECT_TRUE(ui.texts_of(shown_box::confirm).empty());
    // Taken after the save of impressum, so a difference later on could only come from the
    // cancelled save of agb.
    const std::vector<std::string> sets = backup_sets();
    form->button_agb->click(); // Cancel
    EXPECT_EQ(ui.texts_of(shown_box::confirm), std::vector<std::string>{question});
    // After Cancel the working copy still has all 24 bytes, so nothing behind the NUL is lost yet.
    EXPECT_EQ(read_bytes(program.file("agb.dat")), cut);
    EXPECT_FALSE(file_exists(shop.file("agb.html")));
    EXPECT_EQ(backup_sets(), sets);
    ui.confirm_answers = {true};
    form->button_agb->click();
    // Now only the shown part is left: 7 + 6 = 13 bytes, with a fresh \r\n after Zwei.
    EXPECT_EQ(read_bytes(program.file("agb.dat")), "Erste\r\nZwei\r\n");
    EXPECT_TRUE(file_exists(shop.file("agb.html")));
    form->button_agb->click(); // saved once: no more question
    // Two questions for three clicks on this button: one cancelled, one confirmed, and none once
    // the cut text has been saved.
    EXPECT_EQ(ui.texts_of(shown_box::confirm).size(), 2u);
}

} // namespace
} // namespace korvana::test
