// The import through the Options tab's button, the file-selection window and
// the restart, on temporary folders with the fake platform layer.

#include "main_form_fixture.h"
#include "modal.h"
#include "shop_fixture.h"

#include "dialogs/readin_window.h"
#include "jpeg_fixture.h"
#include "secondary_windows.h"
#include "store/codec.h"
#include "store/files.h"
#include "store/line_list.h"
#include "widgets/text_box.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <map>

namespace korvana::test {
namespace {

namespace fs = std::filesystem;

const std::string overwrite_question =
    "Möchten Sie die Shopdaten wirklich an Hand von vorhandenen Javascript/HTML-Dateien "
    "überschreiben?\r\r"
    "Achtung: Die aktuellen Daten werden dadurch überschrieben - diese Funktion ist nur für die "
    "Datenübernahme in dieses Programm aus einem bestehenden Shop gedacht!";
const std::string wrong_folder_first = "Das gewählte Verzeichnis ist nicht korrekt!\r\r";
const std::string choose_data = "Bitte wählen Sie den Ordner »data« des Shops.\r\r";
const std::string folder_example = "\r\rBeispiel für einen korrekten Verzeichnis-Pfad:\r"
                                   "'C:\\korvana_online\\data\\'";
const std::string no_folder = "Sie haben kein Korvana-Data-Verzeichnis angegeben!";
// The bytes are Windows-1252, where \xF6 is ö. A backslash has to be escaped inside a JavaScript
// string, so finding this text in welcome.dat shows that the escape was undone.
const std::string welcome_text = "Willkommen bei J\xF6rg's Kerzen \\ Seifen";
// valueChanged fires only when the value changes, so an import has to pass through exactly these
// ten steps, once each and in order. The same list holds when some files are unticked.
const std::vector<int> every_position{10, 20, 30, 40, 50, 60, 70, 80, 90, 100};

// The information box at the end of an import.
std::string summary(int records, int texts, int pictures, const std::string& converted = "") {
    // The default shop gives 4 records, two categories and two products, and 7 texts, the welcome
    // text and the six pages. Leaving one page out gives summary(4, 6, 0); a product list of one
    // row gives 3 records.
    std::string text = "Der Import ist abgeschlossen. Übernommen wurden:\r"
                       "\rDatensätze (Kategorien und Produkte): " +
                       std::to_string(records) + "\rTexte: " + std::to_string(texts) +
                       "\rProduktbilder: " + std::to_string(pictures);
    if (!converted.empty())
        text += "\r\rAus UTF-8 in Windows-1252 umgewandelt:\r" + converted;
    return text + "\r\rDas Programm wird jetzt neu gestartet.";
}

const char* const page_files[] = {"agb.html",     "firma.html",         "impressum.html",
                                  "kontakt.html", "versandkosten.html", "widerruf.html"};
const char* const page_copies[] = {"agb.dat",     "wir.dat",     "impressum.dat",
                                   "kontakt.dat", "versand.dat", "widerruf.dat"};

// The configured shop of main_form_test, whose program folder holds old
// working copies, and an existing shop under alt/ to import from.
class import_tab_test : public main_form_test {
protected:
    temp_folder old_shop;
    // The constructor writes this to the source folder, so a test that changes it has to call
    // write_shop again before it imports. The expected working copies are computed from the same
    // object.
    shop_content content;
    // Stays true once any import in the test has shown the window, so a false at the end covers
    // every attempt.
    bool window_shown = false;
    std::vector<int> positions; // of the progress bar, as it moved

    // The working copies all hold the line alt before the program starts. A box or file that still
    // reads alt afterwards was therefore not changed by the import. The files and the settings
    // have to exist before start(), which loads them.
    import_tab_test() {
        write_shop(source(), make_folder("scratch/"), content);
        for (const char* name : working_copies)
            write_bytes(program.file(name), "alt\r\n");
        write_config(data_folder(), "100", "100");
    }

    // The folder is created on demand, and create_directories accepts one that exists, so this can
    // be called repeatedly. The trailing slash lets file names be appended directly.
    std::string source() const { return make_folder("data/"); }
    std::string source_root() const { return old_shop.path(); }
    std::string make_folder(const std::string& name) const {
        fs::create_directories(native_path(old_shop.file(name)));
        return old_shop.file(name);
    }

    // Hides the base fixture's start to add the secondary windows, which click_import needs. The
    // progress signal is connected last, so positions holds only moves made after the start.
    void start() {
        main_form_test::start();
        create_secondary_windows(ui, *form);
        QObject::connect(form->progressbar_readin, &QProgressBar::valueChanged,
                         [this](int value) { positions.push_back(value); });
    }

    // Confirms, chooses `folder` and clicks the import button. Once the
    // file-selection window is shown, `in_window` runs and `closing` closes
    // the window (by default its button "Dateien einlesen").
    void import_from(const std::string& folder, const std::function<void()>& in_window = {},
                     const std::function<void(Treadin_window&)>& closing = {}) {
        // One answer each for the overwrite question and the folder chooser. A test with unsaved
        // changes needs one more confirmation and so queues its answers itself before
        // click_import.
        ui.confirm_answers.push_back(true);
        ui.folder_answers.push_back(folder);
        click_import(in_window, closing);
    }

    void click_import(const std::function<void()>& in_window = {},
                      const std::function<void(Treadin_window&)>& closing = {}) {
        Treadin_window* window = form->readin_window;
        // The click on the import button blocks while the window is open, so the handler that
        // works inside it has to be installed beforehand. in_window runs before the window is
        // closed, which makes its ticks count for this same import.
        const next_modal modal([&](QWidget& shown) {
            ASSERT_EQ(&shown, window);
            if (in_window)
                in_window();
            if (closing)
                closing(*window);
            else
                QTest::mouseClick(window->button_readin, Qt::LeftButton);
        });
        QTest::mouseClick(form->button_options_readin, Qt::LeftButton);
        window_shown = window_shown || modal.shown();
        EXPECT_FALSE(window->isVisible());
    }

    std::vector<bool> ticks() const {
        std::vector<bool> checked;
        for (const QCheckBox* box : form->readin_window->checkboxes())
            checked.push_back(box->isChecked());
        return checked;
    }

    // Everything in the folders an import writes to.
    std::map<std::string, std::string> all_files() const {
        // old_shop is left out because an import reads from it. The keys are full paths, so
        // merging the two snapshots loses nothing.
        auto files = snapshot(program.path());
        files.merge(snapshot(shop.path()));
        return files;
    }

    std::vector<std::string> welcome_box() const { return text_box_lines(*form->memo_welcome); }

    void expect_restart() {
        // A restart means that the program's own file is started exactly once and one request to
        // end is made. The fake platform only records both, so the test goes on running.
        EXPECT_EQ(ui.started_programs, std::vector<std::string>{program_file()});
        EXPECT_EQ(ui.end_requests, 1);
    }
    void expect_no_restart() {
        EXPECT_TRUE(ui.started_programs.empty());
        EXPECT_EQ(ui.end_requests, 0);
    }
};

TEST_F(import_tab_test, takes_over_every_file_and_restarts) {
    start();
    import_from(source());

    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[0].kind, shown_box::confirm);
    EXPECT_EQ(ui.boxes[0].text, overwrite_question);
    EXPECT_EQ(ui.boxes[1].kind, shown_box::information);
    EXPECT_EQ(ui.boxes[1].text, summary(4, 7, 0));
    EXPECT_EQ(ui.folder_instructions, std::vector<std::string>{"Verzeichnis wählen"});
    // Without an earlier choice the chooser starts in the user's own folder.
    EXPECT_EQ(ui.folder_start_values, std::vector<std::string>{""});
    EXPECT_TRUE(window_shown);

    // The copies: the source's lines, each ended by CR LF.
    const auto expect_copy = [](const std::string& copy, const std::string& original) {
        // Splitting and joining the original normalises its line ends, so a copy may differ from
        // its source in nothing but those.
        EXPECT_EQ(read_bytes(copy), join_lines(split_lines(read_bytes(original)))) << copy;
    };
    for (const char* name : {"welcome.js", "products.js", "categories.js", "edit.js"})
        expect_copy(data_folder() + name, source() + name);
    for (const char* name : page_files)
        expect_copy(shop.file(name), source_root() + name);
    // Spelled out as literal bytes, so this check does not depend on split_lines and join_lines
    // being right.
    EXPECT_EQ(read_bytes(data_folder() + "edit.js"), "// edit\r\nvar edit=1;\r\n");

    // The working copies, rebuilt from the shop's files.
    EXPECT_EQ(read_bytes(program.file("welcome.dat")), welcome_text + "\r\n");
    EXPECT_EQ(read_bytes(program.file("products.dat")), join_lines(content.products));
    EXPECT_EQ(read_bytes(program.file("categories.dat")), join_lines(content.categories));
    for (const char* name : page_copies)
        EXPECT_EQ(read_bytes(program.file(name)), join_lines(content.page_memo)) << name;

    // Only the welcome box is refreshed; the restart loads the rest.
    EXPECT_EQ(welcome_box(), std::vector<std::string>{welcome_text});
    EXPECT_EQ(text_box_lines(*form->memo_agb), std::vector<std::string>{"alt"});
    EXPECT_EQ(positions, every_position);
    // The folder imported from does not become the configured data folder.
    EXPECT_EQ(path_setting("options", "dir"), data_folder());
    expect_restart();
    // The refreshed welcome box is no unsaved change: ending asks nothing.
    EXPECT_FALSE(form->unsaved.any());
}

TEST_F(import_tab_test, keeps_every_file_it_replaces_in_one_backup_set) {
    start();
    import_from(source());
    ASSERT_EQ(backup_sets().size(), 1u);
    EXPECT_EQ(backed_up("data/welcome.js"), "");
    for (const char* name : working_copies)
        EXPECT_EQ(backed_up(std::string("Programm/") + name), "alt\r\n") << name;
    const std::string list = backed_up("Sicherung.txt");
    // rfind with position 0 can match only at the start, so this checks the first line of the
    // list.
    EXPECT_EQ(list.rfind("Import\r\n", 0), 0u);
    // products.js did not exist in the shop before, so the list marks it neu and there is nothing
    // to keep. products.dat held alt and is marked ersetzt, with its old bytes in the set.
    EXPECT_NE(list.find("neu data/products.js\r\n"), std::string::npos);
    EXPECT_NE(list.find("ersetzt Programm/products.dat\r\n"), std::string::npos);
}

TEST_F(import_tab_test, takes_only_the_checked_files_and_keeps_the_boxes) {
    start();
    import_from(source(), [this] {
        // Each box starts ticked, so one click clears it.
        form->readin_window->checkbox_products->click();
        form->readin_window->checkbox_wir->click();
    });
    EXPECT_EQ(read_bytes(program.file("products.dat")), "alt\r\n");
    EXPECT_EQ(read_bytes(program.file("wir.dat")), "alt\r\n");
    EXPECT_FALSE(file_exists(data_folder() + "products.js"));
    EXPECT_FALSE(file_exists(shop.file("firma.html")));
    EXPECT_EQ(read_bytes(program.file("categories.dat")), join_lines(content.categories));
    EXPECT_EQ(read_bytes(program.file("agb.dat")), join_lines(content.page_memo));
    // Skipped files still count as steps, so the bar runs through all ten positions.
    EXPECT_EQ(positions, every_position);
    expect_restart();

    // The two cleared entries, the second and the sixth, are the products and wir boxes in the
    // order of checkboxes().
    EXPECT_EQ(ticks(), (std::vector<bool>{true, false, true, true, true, false, true, true, true,
                                          true, true}));
}

TEST_F(import_tab_test, with_every_box_cleared_writes_nothing_and_restarts) {
    start();
    const auto before = all_files();
    import_from(source(), [this] {
        for (QCheckBox* box : form->readin_window->checkboxes())
            box->click();
    });
    EXPECT_TRUE(window_shown);
    EXPECT_EQ(all_files(), before);
    EXPECT_EQ(welcome_box(), std::vector<std::string>{"alt"});
    EXPECT_EQ(form->progressbar_readin->value(), 100);
    expect_restart();
}

TEST_F(import_tab_test, cancelled_at_the_question_or_the_folder_changes_nothing) {
    start();
    const auto before = all_files();

    click_import(); // the question answered with Cancel
    // The boxes are not cleared between the two attempts, so the counts add up: one question here,
    // two after the second click.
    EXPECT_EQ(ui.boxes.size(), 1u);
    EXPECT_TRUE(ui.folder_instructions.empty());

    ui.confirm_answers.push_back(true);
    // An empty optional stands for a chooser closed without a folder.
    ui.folder_answers.push_back(std::nullopt);
    click_import();
    EXPECT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.folder_instructions.size(), 1u);

    EXPECT_FALSE(window_shown);
    EXPECT_EQ(all_files(), before);
    EXPECT_EQ(form->progressbar_readin->value(), 0);
    expect_no_restart();
}

// "Abbrechen", Escape and the close box cancel the import: nothing is
// written, nothing asked, the ticks are as they were.
TEST_F(import_tab_test, cancelled_in_the_window_changes_nothing) {
    const std::vector<std::function<void(Treadin_window&)>> ways = {
        [](Treadin_window& window) { QTest::mouseClick(window.button_cancel, Qt::LeftButton); },
        [](Treadin_window& window) { QTest::keyClick(&window, Qt::Key_Escape); },
        [](Treadin_window& window) { window.close(); },
    };
    start();
    // The unsaved edit shows that cancelling the window comes before the question about unsaved
    // changes: with one box only, that question was never asked.
    form->memo_agb->setPlainText("neu");
    const auto before = all_files();
    for (const auto& closing : ways) {
        ui.clear_boxes();
        import_from(
            source(), [this] { form->readin_window->checkbox_products->click(); }, closing);
        ASSERT_EQ(ui.boxes.size(), 1u); // only the question before the folder
        EXPECT_EQ(all_files(), before);
        // Each pass unticks products and then cancels, so all boxes ticked means the window put
        // the earlier ticks back.
        EXPECT_EQ(ticks(), std::vector<bool>(import_step_count, true));
    }
    EXPECT_TRUE(window_shown);
    EXPECT_EQ(text_box_lines(*form->memo_agb), std::vector<std::string>{"neu"});
    EXPECT_TRUE(form->unsaved.has(content::agb));
    EXPECT_EQ(form->progressbar_readin->value(), 0);
    EXPECT_TRUE(positions.empty());
    expect_no_restart();
    // The next import starts where this one chose.
    EXPECT_EQ(ui.folder_start_values, (std::vector<std::string>{"", source(), source()}));
}

// Unsaved changes are named as closing names them, once the window is
// closed; Cancel keeps them and every file, OK imports.
TEST_F(import_tab_test, asks_before_unsaved_changes_are_replaced) {
    start();
    form->memo_agb->setPlainText("neu");
    const auto before = all_files();
    const std::string question = form->unsaved.closing_question().toStdString();
    // The closing question is a list of changes followed by a sentence on ending the program.
    // Cutting at that sentence leaves the list, which the import question reuses with a different
    // ending.
    const std::string list = question.substr(0, question.find("\r\rBeim Beenden"));
    EXPECT_EQ(list, "Folgende Änderungen wurden noch nicht gespeichert:\r\r- AGB");

    ui.confirm_answers = {true, false}; // the first question, then the unsaved changes
    ui.folder_answers.push_back(source());
    click_import();
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[1].kind, shown_box::confirm);
    EXPECT_EQ(ui.boxes[1].text, list + "\r\rBeim Einlesen gehen sie verloren. Möchten Sie die "
                                       "Dateien trotzdem einlesen?");
    EXPECT_EQ(all_files(), before);
    EXPECT_EQ(text_box_lines(*form->memo_agb), std::vector<std::string>{"neu"});
    EXPECT_TRUE(form->unsaved.has(content::agb));
    expect_no_restart();

    // The box still holds neu, so the second attempt asks both questions again and needs two
    // answers.
    ui.confirm_answers = {true, true};
    ui.folder_answers.push_back(source());
    click_import();
    EXPECT_EQ(read_bytes(program.file("agb.dat")), join_lines(content.page_memo));
    expect_restart();
}

// The shop's data files are needed; a missing page is left out of the
// import, its box unticked and marked, and ticked again once it is there.
TEST_F(import_tab_test, a_missing_script_file_warns_naming_them_and_writes_nothing) {
    // Removed in the reverse of the order in which the warning names them: products.js comes
    // before edit.js there, whichever went missing first.
    fs::remove(native_path(source() + "edit.js"));
    fs::remove(native_path(source() + "products.js"));
    start();
    const auto before = all_files();
    import_from(source());
    EXPECT_EQ(ui.warnings(), std::vector<std::string>{
                                 wrong_folder_first + choose_data + "Es fehlen:\r" + source() +
                                 "products.js" + "\r" + source() + "edit.js" + folder_example});
    EXPECT_FALSE(window_shown);
    EXPECT_EQ(all_files(), before);
    expect_no_restart();
}

TEST_F(import_tab_test, a_missing_page_is_left_out_and_marked) {
    fs::remove(native_path(source_root() + "widerruf.html"));
    start();
    import_from(source(), [this] {
        QCheckBox* box = form->readin_window->checkbox_widerruf;
        EXPECT_EQ(box->text(), "Widerruf (fehlt)");
        EXPECT_FALSE(box->isChecked());
        EXPECT_FALSE(box->isEnabled());
        EXPECT_EQ(form->readin_window->checkbox_agb->text(), "AGB");
    });
    EXPECT_TRUE(ui.warnings().empty());
    EXPECT_TRUE(ui.errors().empty());
    EXPECT_EQ(read_bytes(program.file("widerruf.dat")), "alt\r\n");
    EXPECT_FALSE(file_exists(shop.file("widerruf.html")));
    EXPECT_EQ(read_bytes(program.file("agb.dat")), join_lines(content.page_memo));
    EXPECT_EQ(ui.informations(), std::vector<std::string>{summary(4, 6, 0)});
    expect_restart();

    // With the page back, its box is the user's again.
    write_bytes(source_root() + "widerruf.html", read_bytes(source_root() + "agb.html"));
    // The program goes on running here, since its restart was only recorded. The restart is not
    // checked again, because expect_restart wants exactly one start.
    import_from(source(), [this] {
        EXPECT_EQ(form->readin_window->checkbox_widerruf->text(), "Widerruf");
        EXPECT_TRUE(form->readin_window->checkbox_widerruf->isChecked());
    });
    EXPECT_EQ(read_bytes(program.file("widerruf.dat")), join_lines(content.page_memo));
}

// The shop's own folder, chosen in place of its data folder, stands for that.
TEST_F(import_tab_test, the_shops_own_folder_means_its_data_folder) {
    start();
    import_from(source_root());
    EXPECT_TRUE(ui.warnings().empty());
    EXPECT_EQ(read_bytes(program.file("products.dat")), join_lines(content.products));
    EXPECT_EQ(read_bytes(program.file("kontakt.dat")), join_lines(content.page_memo));
    expect_restart();
}

TEST_F(import_tab_test, a_shop_with_an_empty_list_and_an_empty_page_imports) {
    content.categories = {};
    content.page_memo = {};
    // Overwrites the shop the constructor wrote, as the import reads the files and not content.
    write_shop(source(), make_folder("scratch/"), content);
    start();
    import_from(source());
    EXPECT_TRUE(ui.errors().empty());
    EXPECT_EQ(read_bytes(program.file("categories.dat")), "");
    // An empty list keeps its opening and closing lines in the script, while the working copy is
    // an empty file.
    EXPECT_EQ(read_bytes(data_folder() + "categories.js"), "cat=new Array(\r\n);\r\n");
    for (const char* name : page_copies)
        EXPECT_EQ(read_bytes(program.file(name)), "") << name;
    EXPECT_EQ(read_bytes(program.file("products.dat")), join_lines(content.products));
    expect_restart();
}

// A file that fails to be read back, or to be read at all once the window is
// open: nothing is written, the window keeps its texts, the program runs on.
struct failing_file {
    const char* name;
    bool page; // in the source root
    // Only searched for within the message, which must name the full path as well.
    const char* cause;
};

class import_failure_test : public import_tab_test,
                            public ::testing::WithParamInterface<failing_file> {};

TEST_P(import_failure_test, writes_nothing_and_names_the_file) {
    const failing_file& c = GetParam();
    const std::string path = (c.page ? source_root() : source()) + c.name;
    // The malformed list can be there from the beginning, since the file is present and the window
    // still opens. The page has to fail later: if it were missing when the window opens, it would
    // be left out of the import instead of causing an error.
    if (!c.page)
        write_bytes(path, "prod=new Array(\r\n'K1|Kerze',\r\n"); // the footer is missing
    start();
    const auto before = all_files();
    import_from(source(), [&] {
        if (c.page) { // unreadable from now on
            // A folder of the same name keeps the path in existence but cannot be read as a file.
            fs::remove(native_path(path));
            fs::create_directory(native_path(path));
        }
    });
    ASSERT_EQ(ui.errors().size(), 1u);
    const std::string message = ui.errors()[0];
    EXPECT_NE(message.find(path), std::string::npos) << message;
    EXPECT_NE(message.find(c.cause), std::string::npos) << message;

    EXPECT_EQ(all_files(), before);
    EXPECT_EQ(welcome_box(), std::vector<std::string>{"alt"});
    EXPECT_EQ(form->progressbar_readin->value(), 0);
    // An untouched bar means the import failed while reading, before its first step.
    EXPECT_TRUE(positions.empty());
    expect_no_restart();
}

// gtest needs a distinct name for each parameter. The page flag alone tells these two apart, so
// another case needs a different naming rule.
INSTANTIATE_TEST_SUITE_P(
    files, import_failure_test,
    ::testing::Values(failing_file{"products.js", false, "nicht den erwarteten Aufbau"},
                      failing_file{"kontakt.html", true, "Cannot open file"}),
    [](const auto& info) { return info.param.page ? "unreadable_page" : "malformed_products"; });

TEST_F(import_tab_test, the_data_folder_itself_as_source_rewrites_it_in_place) {
    write_shop(data_folder(), make_folder("scratch/"), content);
    // Ends in a bare LF, so the rewrite is visible: the line comes out as var edit=2; with CR LF.
    write_bytes(data_folder() + "edit.js", "var edit=2;\n");
    start();
    const auto before = snapshot(shop.path());
    import_from(data_folder().substr(0, data_folder().size() - 1)); // as the chooser gives it
    EXPECT_TRUE(ui.errors().empty());
    const auto after = snapshot(shop.path());
    // With equal counts and each old path found again by at(), the import has neither added nor
    // lost a file. at() would throw on a missing path.
    ASSERT_EQ(after.size(), before.size());
    for (const auto& [path, bytes] : before)
        EXPECT_EQ(after.at(path), join_lines(split_lines(bytes))) << path;
    EXPECT_EQ(read_bytes(program.file("products.dat")), join_lines(content.products));
    EXPECT_EQ(read_bytes(program.file("impressum.dat")), join_lines(content.page_memo));
    EXPECT_EQ(welcome_box(), std::vector<std::string>{welcome_text});
    expect_restart();
}

TEST_F(import_tab_test, without_a_data_folder_warns_and_asks_nothing) {
    write_config("", "100", "100");
    start();
    const auto before = all_files();
    // Both answers are queued although neither should be used: if the import went on, it would get
    // as far as the window and the checks below would fail.
    ui.confirm_answers.push_back(true);
    ui.folder_answers.push_back(source());
    click_import();
    EXPECT_EQ(ui.warnings(), std::vector<std::string>{no_folder});
    EXPECT_EQ(ui.boxes.size(), 1u);
    EXPECT_TRUE(ui.folder_instructions.empty());
    EXPECT_FALSE(window_shown);
    EXPECT_EQ(all_files(), before);
    expect_no_restart();
}

// A products.js saved as UTF-8 comes in as the code page's bytes, in the
// program and in the shop; the box names the conversion.
TEST_F(import_tab_test, takes_a_utf8_products_js_as_code_page_text) {
    // In Windows-1252 ö is the byte F6 and the euro sign 80. In UTF-8 they take two and three
    // bytes, ö being C3 B6, so a file copied without conversion would differ.
    content.products = line_list(std::vector<std::string>{"V1|V\xF6lker|Tee|1|1 St.|12,95 \x80|7"});
    write_shop(source(), make_folder("scratch/"), content);
    // Kept before the file is overwritten with its UTF-8 form, because the imported script must
    // match these bytes.
    const std::string code_page = read_bytes(source() + "products.js");
    write_bytes(source() + "products.js", cp1252_to_utf8(code_page));
    ASSERT_NE(read_bytes(source() + "products.js").find("V\xC3\xB6lker"), std::string::npos);
    start();
    import_from(source());
    EXPECT_TRUE(ui.errors().empty());
    EXPECT_EQ(read_bytes(program.file("products.dat")),
              "V1|V\xF6lker|Tee|1|1 St.|12,95 \x80|7\r\n");
    EXPECT_EQ(read_bytes(data_folder() + "products.js"), join_lines(split_lines(code_page)));
    EXPECT_EQ(ui.informations(),
              std::vector<std::string>{summary(3, 7, 0, source() + "products.js")});
    expect_restart();
}

TEST_F(import_tab_test, takes_over_the_product_pictures_byte_for_byte) {
    const std::string photo = make_jpeg(photo_picture(120, 90));
    const std::string pictures = make_folder("data/img/");
    write_bytes(pictures + "K1.jpg", photo);
    // Not a real JPEG, so it can only arrive intact if pictures are copied without being decoded.
    write_bytes(pictures + "S1.jpg", "neu");
    write_bytes(pictures + "notiz.txt", "x");
    fs::create_directory(native_path(data_folder() + "img"));
    write_bytes(data_folder() + "img/S1.jpg", "alt");
    start();
    import_from(source());
    EXPECT_TRUE(ui.errors().empty());
    EXPECT_EQ(read_bytes(data_folder() + "img/K1.jpg"), photo);
    EXPECT_EQ(read_bytes(data_folder() + "img/S1.jpg"), "neu");
    EXPECT_FALSE(file_exists(data_folder() + "img/notiz.txt"));
    EXPECT_EQ(backed_up("data/img/S1.jpg"), "alt");
    // K1.jpg and S1.jpg count; notiz.txt is neither copied nor counted.
    EXPECT_EQ(ui.informations(), std::vector<std::string>{summary(4, 7, 2)});
    expect_restart();
}

TEST_F(import_tab_test, unchecked_pictures_stay_where_they_are) {
    write_bytes(make_folder("data/img/") + "K1.jpg", "bild");
    fs::create_directory(native_path(data_folder() + "img"));
    start();
    import_from(source(), [this] { form->readin_window->checkbox_pictures->click(); });
    EXPECT_FALSE(file_exists(data_folder() + "img/K1.jpg"));
    EXPECT_EQ(ui.informations(), std::vector<std::string>{summary(4, 7, 0)});
    expect_restart();
}

} // namespace
} // namespace korvana::test
