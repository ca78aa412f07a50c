// The tab-change check driven through the real tab bar, and the folder choice.

#include "main_form_fixture.h"
#include "message_helpers.h"

#include "platform/widget_text.h"
#include "widgets/multi_row_tabs.h"

#include <QLineEdit>
#include <QPushButton>

namespace korvana::test {
namespace {

// The expected texts are compared as whole strings, so wording, quotes and the bare \r line breaks
// have to match what the form shows.
const std::string no_folder = "Sie haben kein Korvana-Data-Verzeichnis angegeben!";
const std::string wrong_folder = "Das gewählte Verzeichnis ist nicht korrekt!\r\r"
                                 "Beispiel für einen korrekten Verzeichnis-Pfad:\r"
                                 "'C:\\korvana_online\\data\\'";
const std::string size_head = "Das angegebene Größe für die Produktbilder ist nicht korrekt!";
const std::string size_range = "Erlaubt sind ganze Zahlen von 50 bis 10000.";
// An empty size field gives this short form. The two texts below put a blank line and the broken
// limit between head and range. All three are built during static initialisation, which runs from
// top to bottom in a source file, so size_head and size_range must stay above them.
const std::string size_short = size_head + "\r" + size_range;
const std::string size_too_small =
    size_head + "\r\rDie Bildgröße muss mindestens 50 mal 50 betragen\r" + size_range;
const std::string size_too_large =
    size_head + "\r\rDie Bildgröße darf höchstens 10000 mal 10000 betragen\r" + size_range;

using tab_change_test = main_form_test;

TEST_F(tab_change_test, without_a_data_folder_every_change_ends_on_the_options) {
    start();
    for (QWidget* page : {form->page_options, form->page_products, form->page_texts}) {
        // One form serves all three clicks, so the boxes are cleared for each; otherwise the
        // second click would be judged with the first one's warning still listed.
        ui.clear_boxes();
        click_tab(page);
        EXPECT_EQ(ui.warnings(), std::vector<std::string>{no_folder});
        // warnings() covers one kind of box, while boxes holds every kind, so this line rules out
        // an error or a question beside the warning.
        EXPECT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(current_tab(), form->page_options);
        EXPECT_EQ(caption(), "Korvana - Verwaltung");
    }
    // The sizes are not looked at, the sub-tab stays, nothing is written.
    EXPECT_EQ(form->pagecontrol_texts->currentWidget(), form->pagetext_agb);
    EXPECT_FALSE(std::filesystem::exists(native_path(config_path())));
}

TEST_F(tab_change_test, the_keyboard_runs_the_check_too) {
    start();
    tab_bar()->setFocus();
    // The arrow key changes the tab without any mouse event, so the check has to hang on the tab
    // change itself and not on the click.
    QTest::keyClick(tab_bar(), Qt::Key_Right);
    EXPECT_EQ(ui.warnings(), std::vector<std::string>{no_folder});
    EXPECT_EQ(current_tab(), form->page_options);
}

// One row of the size table: the texts typed, the warnings expected and what the settings hold
// afterwards. An empty warnings list means that the sizes are accepted. Typed and stored texts are
// kept apart because they can differ, as "0x40" is stored as "64".
struct size_case {
    const char* width;
    const char* height;
    std::vector<std::string> warnings;
    const char* stored_width; // "<none>": not written
    const char* stored_height;
};

class picture_size_test : public main_form_test, public ::testing::WithParamInterface<size_case> {};

TEST_P(picture_size_test, the_check_stores_valid_sizes_and_refuses_others) {
    const size_case& c = GetParam();
    // A valid folder is stored before the start, so the folder part of the check passes and the
    // warnings come from the sizes alone.
    settings_file(config_path()).write_path_setting("options", "dir", data_folder());
    start();
    form->edit_options_size_width->setText(QString::fromUtf8(c.width));
    form->edit_options_size_height->setText(QString::fromUtf8(c.height));
    click_tab(form->page_categories);

    EXPECT_EQ(ui.warnings(), c.warnings);
    EXPECT_TRUE(ui.errors().empty());
    // Both keys must be absent after a refusal, also the one whose field was valid: with 49 and 50
    // the height of 50 is not stored either.
    EXPECT_EQ(setting("image", "width"), c.stored_width);
    EXPECT_EQ(setting("image", "height"), c.stored_height);
    const bool accepted = c.warnings.empty();
    EXPECT_EQ(current_tab(), accepted ? form->page_categories : form->page_options);
    EXPECT_EQ(caption(), accepted ? "Korvana - Kategorien" : "Korvana - Verwaltung");
    // The sub-tab moves to the welcome text for refused sizes too. Without a data folder the check
    // ends earlier and the sub-tab stays on pagetext_agb.
    EXPECT_EQ(form->pagecontrol_texts->currentWidget(), form->pagetext_welcome);
    EXPECT_EQ(form->image_width, accepted ? std::stoi(c.stored_width) : 0);
    EXPECT_EQ(form->image_height, accepted ? std::stoi(c.stored_height) : 0);
    // The field keeps the typed text: "0x40" stays there although 64 is stored and held in
    // image_width.
    EXPECT_EQ(form->edit_options_size_width->text(), QString::fromUtf8(c.width));
}

// The rows sit on both sides of each limit, 49 and 50 as well as 10000 and 10001, with either
// field at fault. A leading blank and hexadecimal digits after 0x or $ are accepted, so 0x40 gives
// 4 * 16 = 64. "-60" is a valid number and fails at the lower limit instead.
INSTANTIATE_TEST_SUITE_P(
    sizes, picture_size_test,
    ::testing::Values(size_case{"50", "50", {}, "50", "50"},
                      size_case{"49", "50", {size_too_small}, "<none>", "<none>"},
                      size_case{"50", "49", {size_too_small}, "<none>", "<none>"},
                      size_case{"-60", "60", {size_too_small}, "<none>", "<none>"},
                      size_case{" 60", "60", {}, "60", "60"},
                      size_case{"0x40", "$40", {}, "64", "64"},
                      size_case{"10000", "10000", {}, "10000", "10000"},
                      size_case{"10001", "50", {size_too_large}, "<none>", "<none>"},
                      size_case{"50", "10001", {size_too_large}, "<none>", "<none>"},
                      size_case{"", "50", {size_short}, "<none>", "<none>"},
                      size_case{"50", "", {size_short}, "<none>", "<none>"},
                      // The height is not converted once the width is refused.
                      size_case{"10", "abc", {size_too_small}, "<none>", "<none>"}));

TEST_F(tab_change_test, a_size_that_is_no_number_ends_the_check_at_its_conversion) {
    for (const char* text : {"60 ", "abc", "1.5", "   "}) {
        SCOPED_TRACE(text);
        std::filesystem::remove(native_path(config_path()));
        // Each round begins with a settings file that holds just the folder, so the last
        // expectation speaks for this round alone.
        settings_file(config_path()).write_path_setting("options", "dir", data_folder());
        ui.clear_boxes();
        start();
        form->edit_options_size_width->setText(QString::fromUtf8(text));
        form->edit_options_size_height->setText("60");
        click_tab(form->page_products);

        // A failed conversion is reported as an error, not as a warning, and quotes the text with
        // its blanks. "60 " fails here although " 60" is accepted in the table above.
        EXPECT_EQ(ui.errors(),
                  std::vector<std::string>{"'" + std::string(text) +
                                           "' is not a valid integer value\r"
                                           "Der Text ist keine ganze Zahl. Geben Sie nur Ziffern "
                                           "ein, ohne Leerzeichen, Punkt oder Komma (z. B. "
                                           "300).\r\r"
                                           "Erlaubt sind ganze Zahlen von 50 bis 10000."});
        EXPECT_EQ(ui.boxes.size(), 1u);
        // A refused size sends the user back to the options, but a failed conversion stops the
        // check before that step. The clicked page therefore stays current, while caption and
        // sub-tab keep their old state.
        EXPECT_EQ(current_tab(), form->page_products);
        EXPECT_EQ(caption(), "Korvana - Verwaltung");
        EXPECT_EQ(form->pagecontrol_texts->currentWidget(), form->pagetext_agb);
        EXPECT_EQ(setting("image", "width"), "<none>");
    }
}

TEST_F(tab_change_test, a_folder_without_welcome_js_and_a_small_width_give_two_warnings) {
    // The folder itself remains; the loss of welcome.js is enough to make it count as wrong.
    std::filesystem::remove(native_path(data_folder() + "welcome.js"));
    write_config(data_folder(), "10", "60");
    start();
    click_tab(form->page_texts);
    // A wrong folder does not end the check, unlike a missing one, so the size warning follows the
    // folder warning. The parentheses keep the comma between the braces from splitting the macro's
    // argument.
    EXPECT_EQ(ui.warnings(), (std::vector<std::string>{wrong_folder, size_too_small}));
    EXPECT_EQ(current_tab(), form->page_options);
    EXPECT_EQ(form->pagecontrol_texts->currentWidget(), form->pagetext_welcome);
}

TEST_F(tab_change_test, a_wrong_folder_still_stores_valid_sizes) {
    // The stored sizes of 0 are out of range, so the 120 and 80 found at the end can come from the
    // typed fields alone.
    write_config(program.path(), "0", "0"); // no welcome.js there
    start();
    form->edit_options_size_width->setText("120");
    form->edit_options_size_height->setText("80");
    click_tab(form->page_products);
    EXPECT_EQ(ui.warnings(), std::vector<std::string>{wrong_folder});
    EXPECT_EQ(current_tab(), form->page_options);
    EXPECT_EQ(setting("image", "width"), "120");
    EXPECT_EQ(setting("image", "height"), "80");
    EXPECT_EQ(form->image_width, 120);
}

TEST_F(tab_change_test, a_folder_written_without_separator_fails_the_check) {
    std::string folder = data_folder();
    // data_folder() ends in a separator, and file names are appended to it directly. Without it
    // the last folder name and "welcome.js" would run together into one name.
    folder.pop_back();
    write_config(folder, "60", "60");
    start();
    click_tab(form->page_products);
    EXPECT_EQ(ui.warnings(), std::vector<std::string>{wrong_folder});
}

// A program folder unpacked anywhere keeps its shop: a relative data folder is
// taken below the program's folder, not below the working folder.
TEST_F(tab_change_test, a_relative_data_folder_lies_below_the_program_folder) {
    std::filesystem::create_directories(native_path(program.file("shop/data")));
    // An empty file will do, since the check passes here on the presence of welcome.js and not on
    // its content.
    write_bytes(program.file("shop/data/welcome.js"), "");
    write_config("shop/data/", "60", "60");
    start();
    EXPECT_EQ(form->data_dir, program.file("shop/data/"));
    EXPECT_EQ(form->edit_directory->text(), path_to_qt(program.file("shop/data/")));
    click_tab(form->page_products);
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(current_tab(), form->page_products);
    // The settings keep the relative form after the check has run. Storing the joined path would
    // tie them to the program folder's present place.
    EXPECT_EQ(path_setting("options", "dir"), "shop/data/");
}

TEST_F(tab_change_test, the_options_keep_the_caption_and_are_checked_and_written_too) {
    write_config(data_folder(), "60", "70");
    start();
    click_tab(form->page_categories);
    EXPECT_EQ(caption(), "Korvana - Kategorien");
    // With the settings file gone, the sizes read below must have been written by the click on the
    // options tab.
    std::filesystem::remove(native_path(config_path()));
    click_tab(form->page_options);
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(current_tab(), form->page_options);
    EXPECT_EQ(caption(), "Korvana - Kategorien");
    EXPECT_EQ(setting("image", "width"), "60");
    EXPECT_EQ(setting("image", "height"), "70");

    // The sub-tab is moved away from the welcome text first, so that finding it there again shows
    // the tab change has reset it.
    form->pagecontrol_texts->setCurrentWidget(form->pagetext_wir);
    click_tab(form->page_texts);
    EXPECT_EQ(caption(), "Korvana - Texte");
    EXPECT_EQ(form->pagecontrol_texts->currentWidget(), form->pagetext_welcome);
    click_tab(form->page_products);
    EXPECT_EQ(caption(), "Korvana - Produkte");
    click_tab(form->page_start);
    EXPECT_EQ(caption(), "Korvana - Verwaltung");
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(tab_change_test, a_failed_settings_write_ends_the_check) {
    write_config(data_folder(), "60", "60");
    start();
    std::filesystem::remove(native_path(config_path()));
    // A directory under the file's name makes the write fail without any change of permissions.
    // The file has to be removed first, because a directory cannot be created over it.
    std::filesystem::create_directory(native_path(config_path())); // cannot be written
    form->edit_options_size_width->setText("80");
    click_tab(form->page_products);
    EXPECT_EQ(first_lines(ui.errors()),
              std::vector<std::string>{"Unable to write to " + config_path()});
    // The form still holds the 60 read at the start; the 80 is not taken over when its write
    // fails. Sub-tab and caption are not reached either.
    EXPECT_EQ(form->image_width, 60);
    EXPECT_EQ(form->pagecontrol_texts->currentWidget(), form->pagetext_agb);
    EXPECT_EQ(caption(), "Korvana - Verwaltung");
}

// Folder choice.

TEST_F(tab_change_test, cancelling_the_chooser_without_a_stored_folder_leaves_it_empty) {
    start();
    // The answer is queued before the click, because the chooser asks for it while the click is
    // being handled; nullopt stands for Cancel.
    ui.folder_answers.push_back(std::nullopt);
    QTest::mouseClick(form->button_directory, Qt::LeftButton);
    EXPECT_EQ(ui.folder_instructions, std::vector<std::string>{"Korvana-Data-Verzeichnis wählen"});
    // "C:\Programme" does not exist here, so the chooser starts empty.
    EXPECT_EQ(ui.folder_start_values, std::vector<std::string>{""});
    EXPECT_EQ(form->data_dir, "");
    EXPECT_EQ(form->edit_directory->text(), "");
    EXPECT_FALSE(std::filesystem::exists(native_path(config_path())));
    click_tab(form->page_texts);
    EXPECT_EQ(ui.warnings(), std::vector<std::string>{no_folder});
}

TEST_F(tab_change_test, cancelling_the_chooser_rereads_the_stored_folder) {
    write_config(data_folder(), "60", "60");
    start();
    // This changes the form's copy alone, so the stored folder seen afterwards must have been read
    // from the settings again.
    form->data_dir = "changed elsewhere";
    ui.folder_answers.push_back(std::nullopt);
    QTest::mouseClick(form->button_directory, Qt::LeftButton);
    EXPECT_EQ(ui.folder_start_values, std::vector<std::string>{data_folder()});
    EXPECT_EQ(form->data_dir, data_folder());
    EXPECT_EQ(path_setting("options", "dir"), data_folder());
}

TEST_F(tab_change_test, a_chosen_folder_gets_a_final_separator_and_is_stored) {
    // Pairs the folder picked in the chooser with the text expected in the settings. A separator
    // already at the end is not doubled: "/" stays "/".
    struct choice {
        std::string chosen, stored;
    };
    std::string without = data_folder();
    without.pop_back();
    // The separator appended is the one the folder uses.
    for (const choice& c :
         {choice{without, data_folder()}, choice{data_folder(), data_folder()}, choice{"/", "/"},
#ifdef _WIN32
          choice{"C:\\", "C:\\"}, choice{"C:/Shop/data", "C:/Shop/data/"}
#else
          choice{"/srv/a\\b", "/srv/a\\b/"} // a name character here
#endif
         }) {
        SCOPED_TRACE(c.chosen);
        std::filesystem::remove(native_path(config_path()));
        ui.clear_boxes();
        start();
        ui.folder_answers.push_back(c.chosen);
        QTest::mouseClick(form->button_directory, Qt::LeftButton);
        EXPECT_EQ(form->data_dir, c.stored);
        EXPECT_EQ(form->edit_directory->text(), path_to_qt(c.stored));
        EXPECT_EQ(path_setting("options", "dir"), c.stored);
        EXPECT_TRUE(ui.boxes.empty());
    }
    // The chosen data folder passes the next check.
    form.reset();
    start();
    ui.folder_answers.push_back(data_folder());
    QTest::mouseClick(form->button_directory, Qt::LeftButton);
    // No sizes have been stored in this test, so valid ones are typed; the check looks at them as
    // well as at the folder.
    form->edit_options_size_width->setText("60");
    form->edit_options_size_height->setText("60");
    click_tab(form->page_products);
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(current_tab(), form->page_products);
}

TEST_F(tab_change_test, a_failed_folder_write_keeps_the_shown_folder) {
    start();
    // The directory is put in place after the start, so the failure belongs to storing the choice
    // and not to reading the settings.
    std::filesystem::create_directory(native_path(config_path()));
    ui.folder_answers.push_back(data_folder());
    QTest::mouseClick(form->button_directory, Qt::LeftButton);
    EXPECT_EQ(first_lines(ui.errors()),
              std::vector<std::string>{"Unable to write to " + config_path()});
    // The chosen folder stays in the form although it could not be stored, in contrast to a size,
    // which keeps its old value when its write fails.
    EXPECT_EQ(form->data_dir, data_folder());
    EXPECT_EQ(form->edit_directory->text(), path_to_qt(data_folder()));
}

} // namespace
} // namespace korvana::test
