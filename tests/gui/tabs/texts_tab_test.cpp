// The Texts tab driven like a user: typing into a memo and pressing its button
// writes the shop file and the working copy; a failed save leaves the working
// copy alone.

#include "main_form_fixture.h"
#include "message_helpers.h"
#include "source_paths.h"

#include "widgets/multi_row_tabs.h"

#include <QPlainTextEdit>
#include <QPushButton>

#include <set>

namespace korvana::test {
namespace {

// One text of the tab. The welcome row has no page lines; its shop file goes
// to the data folder, the pages' to the shop root.
struct text_row {
    const char* name;
    QWidget* Tmain_form::*tab;
    QPlainTextEdit* Tmain_form::*memo;
    QPushButton* Tmain_form::*button;
    const char* shop_file;
    const char* working_copy;
    const char* first_line;
    const char* title_line;
};

void PrintTo(const text_row& row, std::ostream* out) {
    *out << row.name;
}

const text_row welcome_row{"welcome",
                           &Tmain_form::pagetext_welcome,
                           &Tmain_form::memo_welcome,
                           &Tmain_form::button_welcome,
                           "welcome.js",
                           "welcome.dat",
                           nullptr,
                           nullptr};

const text_row page_rows[] = {
    {"agb", &Tmain_form::pagetext_agb, &Tmain_form::memo_agb, &Tmain_form::button_agb, "agb.html",
     "agb.dat", "<!-- Popup-Fenster AGB, Datei agb.html -->", "<title>AGB</title>"},
    {"impressum", &Tmain_form::pagetext_impressum, &Tmain_form::memo_impressum,
     &Tmain_form::button_impressum, "impressum.html", "impressum.dat",
     "<!-- Popup-Fenster Impressum, Datei impressum.html -->", "<title>Impressum</title>"},
    {"kontakt", &Tmain_form::pagetext_kontakt, &Tmain_form::memo_kontakt,
     &Tmain_form::button_kontakt, "kontakt.html", "kontakt.dat",
     "<!-- Popup-Fenster Kontaktinfos, Datei kontakt.html -->", "<title>Kontaktinfos</title>"},
    {"versand", &Tmain_form::pagetext_versand, &Tmain_form::memo_versand,
     &Tmain_form::button_versand, "versandkosten.html", "versand.dat",
     "<!-- Popup-Fenster Infos zum Versandkosten, Datei versandkosten.html -->",
     "<title>Versandkosten</title>"},
    {"widerruf", &Tmain_form::pagetext_widerruf, &Tmain_form::memo_widerruf,
     &Tmain_form::button_widerruf, "widerruf.html", "widerruf.dat",
     "<!-- Popup-Fenster Infos zum Widerrufsrecht, Datei widerruf.html -->",
     "<title>Widerrufsrecht</title>"},
    {"wir", &Tmain_form::pagetext_wir, &Tmain_form::memo_wir, &Tmain_form::button_wir, "firma.html",
     "wir.dat",
     "<!-- Popup-Fenster Wir \xFC"
     "ber uns, Datei firma.html -->",
     "<title>Wir \xFC"
     "ber uns</title>"},
};

// The page as the template gives it, in code-page bytes: every line ends with
// CR LF, each spacer line is a lone CR and so stored as CR CR LF.
std::string page_bytes(const text_row& row, const std::vector<std::string>& memo_lines) {
    std::string page = std::string(row.first_line) +
                       "\r\n"
                       "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">\r\n"
                       "<html>\r\n"
                       "<head>\r\n" +
                       row.title_line +
                       "\r\n"
                       "<meta http-equiv=\"content-type\" content=\"text/html; "
                       "charset=iso-8859-1\">\r\n"
                       "<link type=\"text/css\" rel=\"stylesheet\" "
                       "href=\"engine/css/tellar.css\">\r\n"
                       "</head>\r\n"
                       "<body>\r\n"
                       "\r\r\n";
    for (const auto& line : memo_lines)
        page += line + "\r\n";
    page += "\r\r\n"
            "<div>[ <a href=\"javascript:self.close()\" title=\"Fenster schlie\xDF"
            "en\">\r\n"
            "Fenster schlie\xDF"
            "en</a> ]</div><br></body>\r\n"
            "</html>\r\n";
    return page;
}

std::string file_lines(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const auto& line : lines)
        bytes += line + "\r\n";
    return bytes;
}

std::set<std::string> names_in(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(native_path(folder)))
        names.insert(path_text(entry.path().filename()).value());
    return names;
}

class texts_tab_test : public main_form_test {
protected:
    // The program started on a valid shop, the Texts tab chosen by a click.
    void open_texts_tab() {
        write_config(data_folder(), "120", "90");
        start();
        click_tab(form->page_texts);
        ASSERT_EQ(current_tab(), form->page_texts);
        ASSERT_TRUE(ui.boxes.empty());
    }

    QPlainTextEdit* memo(const text_row& row) const { return (*form).*row.memo; }

    // Chooses the row's inner tab, clicks into its memo, goes to its end and types: "\n" is
    // Return; characters beyond Latin-1 come as key events carrying that text,
    // as an input method sends them.
    void type_into(const text_row& row, const QString& text) {
        multi_row_tabs* tabs = form->pagecontrol_texts;
        const int index = tabs->indexOf((*form).*row.tab);
        QTest::mouseClick(tabs->rows(), Qt::LeftButton, {}, tabs->tabRect(index).center());
        ASSERT_EQ(tabs->currentWidget(), (*form).*row.tab);
        QPlainTextEdit* box = memo(row);
        QTest::mouseClick(box->viewport(), Qt::LeftButton);
        QTest::keyClick(box, Qt::Key_End, Qt::ControlModifier);
        for (const QChar c : text) {
            if (c == QChar('\n'))
                QTest::keyClick(box, Qt::Key_Return);
            else if (c.unicode() < 0x100)
                QTest::keyClicks(box, QString(c));
            else
                QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }

    void press_save(const text_row& row) { QTest::mouseClick((*form).*row.button, Qt::LeftButton); }
};

// HTML, an empty line, characters of the code page that are not Latin-1 ("€",
// "–") and one outside it ("ā", kept as a character reference).
const QString typed_page = QString::fromUtf8("<b>Preise</b> inkl. MwSt.\n"
                                             "Versand: 5 € – Mia's \\ ā\n"
                                             "\n"
                                             "<a href=\"x.html\">Ende</a>");
const std::vector<std::string> typed_page_lines{
    "<b>Preise</b> inkl. MwSt.",
    "Versand: 5 \x80 \x96 Mia's \\ &#257;",
    "",
    "<a href=\"x.html\">Ende</a>",
};

class page_save_test : public texts_tab_test, public ::testing::WithParamInterface<text_row> {};

TEST_P(page_save_test, typed_text_becomes_the_page_in_the_shop_root_and_the_working_copy) {
    const text_row& row = GetParam();
    open_texts_tab();
    type_into(row, typed_page);
    press_save(row);

    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(read_bytes(shop.file(row.shop_file)), page_bytes(row, typed_page_lines));
    EXPECT_EQ(read_bytes(program.file(row.working_copy)), file_lines(typed_page_lines));
    // Nothing else is written, and the memo keeps what was typed.
    EXPECT_EQ(names_in(shop.path()), (std::set<std::string>{"data", row.shop_file}));
    EXPECT_EQ(names_in(data_folder()), std::set<std::string>{"welcome.js"});
    for (const char* name : working_copies) {
        if (std::string(name) != row.working_copy) {
            EXPECT_EQ(read_bytes(program.file(name)), "") << name;
        }
    }
    EXPECT_EQ(memo(row)->toPlainText(), typed_page);
}

TEST_P(page_save_test, an_empty_memo_gives_the_two_spacer_lines_and_an_empty_working_copy) {
    const text_row& row = GetParam();
    write_bytes(program.file(row.working_copy), "alt\r\n");
    open_texts_tab();
    memo(row)->clear();
    press_save(row);

    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(read_bytes(shop.file(row.shop_file)), page_bytes(row, {}));
    EXPECT_EQ(read_bytes(program.file(row.working_copy)), "");
}

INSTANTIATE_TEST_SUITE_P(pages, page_save_test, ::testing::ValuesIn(page_rows),
                         [](const auto& info) { return std::string(info.param.name); });

// The test's template agrees with the committed page fixture.
TEST(texts_tab_template, matches_the_page_fixture) {
    const std::vector<std::string> three_lines{
        "<h1>Wir \xFC"
        "ber uns</h1>",
        "Seit 1998 in K\xF6ln.",
        "<a href=\"mailto:info@example.de\">Schreiben Sie uns</a>",
    };
    EXPECT_EQ(page_bytes(page_rows[5], three_lines),
              read_bytes(test_data("shopfiles/firma_three.html")));
}

struct welcome_case {
    const char* name;
    const char* typed; // UTF-8
    const char* text;  // the welcome text, code-page bytes
    const char* script_text;
};

void PrintTo(const welcome_case& c, std::ostream* out) {
    *out << c.name;
}

class welcome_save_test : public texts_tab_test,
                          public ::testing::WithParamInterface<welcome_case> {};

TEST_P(welcome_save_test, lines_are_joined_into_welcome_js_and_the_one_line_working_copy) {
    const welcome_case& c = GetParam();
    write_bytes(program.file("welcome.dat"), "");
    open_texts_tab();
    EXPECT_EQ(form->pagecontrol_texts->currentWidget(), form->pagetext_welcome);
    type_into(welcome_row, QString::fromUtf8(c.typed));
    press_save(welcome_row);

    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(read_bytes(data_folder() + "welcome.js"),
              std::string("var welcome=\r\n'") + c.script_text + "';\r\n");
    EXPECT_EQ(read_bytes(program.file("welcome.dat")), std::string(c.text) + "\r\n");
    EXPECT_EQ(names_in(shop.path()), std::set<std::string>{"data"});
    EXPECT_EQ(memo(welcome_row)->toPlainText(), QString::fromUtf8(c.typed));
}

INSTANTIATE_TEST_SUITE_P(texts, welcome_save_test,
                         ::testing::Values(welcome_case{"two_lines", "Willkommen im\nShop",
                                                        "Willkommen im Shop", "Willkommen im Shop"},
                                           welcome_case{
                                               "empty_line_apostrophe_and_outside_character",
                                               "Mia's\n\nKerzen ā", "Mia's Kerzen &#257;",
                                               "Mia\\'s Kerzen &#257;"},
                                           welcome_case{"only_line_breaks", "\n\n", "", ""},
                                           welcome_case{"nothing", "", "", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// Every text's save keeps the shop file and the working copy it replaces in a
// backup set of its own.
TEST_F(texts_tab_test, every_save_keeps_what_it_replaces_in_a_backup_set) {
    std::vector<std::pair<const text_row*, std::string>> rows{{&welcome_row, "data/welcome.js"}};
    for (const auto& row : page_rows)
        rows.emplace_back(&row, row.shop_file);
    write_known(data_folder() + "welcome.js", "var welcome=\r\n'alt';\r\n");
    for (const auto& [row, name_in_set] : rows) {
        write_bytes(program.file(row->working_copy), std::string("alt ") + row->name + "\r\n");
        if (row != &welcome_row)
            write_known(shop.file(row->shop_file), std::string("alte Seite ") + row->name);
    }
    open_texts_tab();
    for (const auto& [row, name_in_set] : rows) {
        SCOPED_TRACE(row->name);
        const std::string old_shop_file = read_bytes(shop.file(name_in_set));
        const std::size_t sets_before = backup_sets().size();
        type_into(*row, "neu");
        press_save(*row);
        EXPECT_TRUE(ui.boxes.empty());
        EXPECT_EQ(backup_sets().size(), sets_before + 1);
        EXPECT_EQ(backed_up(name_in_set), old_shop_file);
        EXPECT_EQ(backed_up(std::string("Programm/") + row->working_copy),
                  std::string("alt ") + row->name + "\r\n");
    }
}

// With the shop gone (data folder and shop root), every save shows the
// file-create error for its shop file and leaves its working copy as it was.
TEST_F(texts_tab_test, a_shop_folder_that_cannot_be_written_shows_the_error_and_keeps_the_copy) {
    std::vector<const text_row*> rows{&welcome_row};
    for (const auto& row : page_rows)
        rows.push_back(&row);
    for (const text_row* row : rows)
        write_bytes(program.file(row->working_copy), "alt\r\n");
    open_texts_tab();
    std::filesystem::remove_all(native_path(shop.path()));

    for (const text_row* row : rows) {
        SCOPED_TRACE(row->name);
        ui.clear_boxes();
        type_into(*row, QStringLiteral(" neu"));
        press_save(*row);
        const std::string target =
            (row == &welcome_row ? data_folder() : shop.path()) + row->shop_file;
        EXPECT_EQ(first_lines(ui.errors()),
                  std::vector<std::string>{"Cannot create file " + target});
        EXPECT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(read_bytes(program.file(row->working_copy)), "alt\r\n");
        EXPECT_EQ(memo(*row)->toPlainText(), QStringLiteral("alt\n neu"));
    }
    EXPECT_FALSE(std::filesystem::exists(native_path(shop.path())));
}

} // namespace
} // namespace korvana::test
