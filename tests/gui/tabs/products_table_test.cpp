// The Products tab's spreadsheet table through the real windows: exported
// and read back, a row with an error left out and named, pictures taken
// from the table, one undo step, and a round trip through LibreOffice Calc
// where it is installed.

#include "products_fixture.h"

#include "dialogs/table_window.h"
#include "line_helpers.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QProcess>
#include <QStandardPaths>
#include <QTreeWidget>

namespace korvana::test {
namespace {

const std::string categories_dat = "1|Kerzen\r\n2|Seifen\r\n";
// A quote, a ";", a euro sign (0x80), an umlaut and a space-only field.
const std::string products_dat = "101|Kerze \"Rot\"|Bienenwachs; 20 cm|1|20 cm|12,50 \x80|19%\r\n"
                                 "102|Seife|Mild f\xFCr H\xE4nde|2| |3,90 \x80|7%\r\n"
                                 "103|Docht|Baumwolle|1|1 m|0,99|19%\r\n";

struct preview {
    std::vector<std::string> verdicts; // UTF-8
    std::string summary;
    bool can_take = false;
};

class products_table_test : public products_test {
protected:
    void SetUp() override {
        start_with(categories_dat, products_dat);
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()))
            << (QApplication::activeWindow()
                    ? QApplication::activeWindow()->metaObject()->className()
                    : "none")
            << " popup " << (QApplication::activePopupWidget() != nullptr) << " modal "
            << (QApplication::activeModalWidget()
                    ? QApplication::activeModalWidget()->metaObject()->className()
                    : "none");
    }

    std::string table_path(const char* name = "produkte.csv") const { return program.file(name); }

    // Opens the Products list's context menu as the menu key does and
    // chooses the entry with Enter.
    void choose_menu_entry(const QString& text) {
        bool chosen = false;
        QTimer timer;
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            timer.stop();
            for (QAction* a : menu->actions())
                if (a->text() == text) {
                    menu->setActiveAction(a);
                    chosen = true;
                }
            QTest::keyClick(menu, chosen ? Qt::Key_Return : Qt::Key_Escape);
        });
        timer.start();
        activate();
        products().setFocus();
        // What the menu key sends to the list.
        const QPoint at = products().viewport()->rect().center();
        QContextMenuEvent event(QContextMenuEvent::Keyboard, at,
                                products().viewport()->mapToGlobal(at));
        QApplication::sendEvent(products().viewport(), &event);
        EXPECT_TRUE(chosen) << text.toStdString();
    }

    void export_to(const std::string& path) {
        ui.save_answers.push_back(path);
        choose_menu_entry(QStringLiteral("Produkte exportieren..."));
    }

    // Reads `path` in; the preview is read and then taken or not.
    preview import_from(const std::string& path, bool take) {
        preview seen;
        ui.file_answers.push_back(path);
        const next_modal modal([&](QWidget& window) {
            auto* table = dynamic_cast<Ttable_window*>(&window);
            ASSERT_TRUE(table);
            for (int i = 0; i < table->listview_rows->topLevelItemCount(); ++i)
                seen.verdicts.push_back(
                    table->listview_rows->topLevelItem(i)->text(3).toStdString());
            seen.summary = table->label_table_summary->text().toStdString();
            seen.can_take = table->button_ok->isEnabled();
            if (take && seen.can_take)
                QTest::keyClick(&window, Qt::Key_Return);
        });
        choose_menu_entry(QStringLiteral("Produkte aus Tabelle einlesen..."));
        EXPECT_TRUE(modal.shown());
        return seen;
    }

    // The main window active again after a window closed, as the user sees
    // it: its shortcuts act.
    void activate() {
        if (QApplication::activeWindow() != form.get())
            form->activateWindow();
        ASSERT_TRUE(wait_until([this] { return QApplication::activeWindow() == form.get(); }));
    }

    void undo() {
        activate();
        products().setFocus();
        QTest::keyClick(&products(), Qt::Key_Z, Qt::ControlModifier);
    }

    std::string saved_products() const { return read_bytes(program.file("products.dat")); }
};

TEST_F(products_table_test, an_exported_table_edited_and_read_back_changes_only_what_was_edited) {
    const std::string table = table_path();
    export_to(table);
    const std::string exported = read_bytes(table);
    EXPECT_EQ(exported.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_NE(exported.find("101;\"Kerze \"\"Rot\"\"\";\"Bienenwachs; 20 cm\";1;Kerzen;20 cm;"
                            "12,50 \xE2\x82\xAC;19%;nein\r\n"),
              std::string::npos)
        << exported;
    ASSERT_EQ(ui.informations().size(), 1u);

    // Read back as it is: nothing to take.
    preview seen = import_from(table, true);
    EXPECT_EQ(seen.verdicts, std::vector<std::string>(3, "unverändert"));
    EXPECT_FALSE(seen.can_take);
    EXPECT_FALSE(form->unsaved.has(content::products));

    // A spreadsheet's edit: one price, saved as Windows-1252 with commas.
    write_bytes(
        program.file("bearbeitet.csv"),
        "Nummer,Name,Beschreibung,Kategorie,Kategoriename,Ma\xDF,Preis,Mehrwertsteuer,Bild\n"
        "101,\"Kerze \"\"Rot\"\"\",Bienenwachs; 20 cm,1,Kerzen,20 cm,\"12,50 \x80\",19%,nein\n"
        "102,Seife,Mild f\xFCr H\xE4nde,2,Seifen, ,\"4,20 \x80\",7%,nein\n"
        "103,Docht,Baumwolle,1,Kerzen,1 m,\"0,99\",19%,nein\n");
    seen = import_from(program.file("bearbeitet.csv"), true);
    EXPECT_EQ(seen.verdicts,
              (std::vector<std::string>{"unverändert", "geändert: Preis", "unverändert"}));
    EXPECT_EQ(form->product_lines.get(1), "102|Seife|Mild f\xFCr H\xE4nde|2| |4,20 \x80|7%");
    EXPECT_TRUE(form->unsaved.has(content::products));
    save_products();
    EXPECT_NE(saved_products(), products_dat);

    // The first export read back puts the price back: the file as it was.
    seen = import_from(table, true);
    EXPECT_EQ(seen.verdicts[1], "geändert: Preis");
    save_products();
    EXPECT_EQ(saved_products(), products_dat);
    EXPECT_TRUE(ui.errors().empty());
}

TEST_F(products_table_test, a_row_with_an_error_is_named_and_left_out_and_one_undo_takes_all_back) {
    write_bytes(program.file("wachs.jpg"), solid_jpeg(200, 160, 200, 150, 20));
    write_bytes(table_path(),
                "Nummer;Preis;Name;Beschreibung;Kategorie;Kategoriename;MASS;Mehrwertsteuer;Bild;"
                "Notiz\n"
                "101;13,00 \xE2\x82\xAC;;;;;;;;egal\n"
                "200;5,00 \xE2\x82\xAC;Wachs;Bienen;7;Wachse;1 kg;7%;wachs.jpg;\n"
                "201;1,00 \xE2\x82\xAC;Halter;x;8;;1;19%;;\n");
    const preview seen = import_from(table_path(), true);
    ASSERT_EQ(seen.verdicts.size(), 3u);
    EXPECT_EQ(seen.verdicts[0], "geändert: Preis");
    EXPECT_EQ(seen.verdicts[1], "neu");
    EXPECT_EQ(seen.verdicts[2], "Fehler: Die Kategorie »8« gibt es nicht; für eine neue "
                                "Kategorie fehlt ihr Name in der Spalte »Kategoriename«");
    EXPECT_NE(seen.summary.find("1 neu, 1 geändert, 0 unverändert, 1 mit Fehler."),
              std::string::npos)
        << seen.summary;
    EXPECT_NE(seen.summary.find("Die Zeile mit Fehler wird nicht übernommen."), std::string::npos);
    EXPECT_NE(seen.summary.find("»Notiz«"), std::string::npos);
    EXPECT_NE(seen.summary.find("Neue Kategorien: 7 Wachse"), std::string::npos);

    EXPECT_EQ(records(),
              (std::vector<std::string>{
                  "101|Kerze \"Rot\"|Bienenwachs; 20 cm|1|20 cm|13,00 \x80|19%",
                  "102|Seife|Mild f\xFCr H\xE4nde|2| |3,90 \x80|7%",
                  "103|Docht|Baumwolle|1|1 m|0,99|19%", "200|Wachs|Bienen|7|1 kg|5,00 \x80|7%"}));
    EXPECT_EQ(lines_of(form->category_lines),
              (std::vector<std::string>{"1|Kerzen", "2|Seifen", "7|Wachse"}));
    EXPECT_EQ(products().count(), 4);
    EXPECT_EQ(form->listbox_categories->count(), 3);
    EXPECT_TRUE(form->unsaved.has(content::products));
    EXPECT_TRUE(form->unsaved.has(content::categories));
    EXPECT_TRUE(form->product_pictures.waiting("200"));
    EXPECT_FALSE(form->listbox_products->any_marks()); // category 7 exists now

    undo();
    EXPECT_EQ(records(), lines_of(line_list::of_bytes(products_dat)));
    EXPECT_EQ(lines_of(form->category_lines), (std::vector<std::string>{"1|Kerzen", "2|Seifen"}));
    EXPECT_EQ(form->listbox_categories->count(), 2);
    EXPECT_FALSE(form->product_pictures.waiting("200"));
    EXPECT_FALSE(form->unsaved.has(content::products));

    // Taken again and saved: the picture goes live with the products.
    import_from(table_path(), true);
    save_products();
    EXPECT_EQ(read_bytes(picture_path("200")).substr(0, 2), "\xFF\xD8");
    EXPECT_TRUE(ui.errors().empty());
}

TEST_F(products_table_test, a_file_that_is_no_table_is_refused_and_changes_nothing) {
    const struct {
        std::string bytes, said;
    } cases[] = {
        {"101;Kerze;Rot;1;20 cm;12,50;19%\r\n",
         "Nummer;Name;Beschreibung;Kategorie;Kategoriename;Ma\xC3\x9F;Preis;Mehrwertsteuer;Bild"},
        {"Nummer;Name\r\n101;\"offen\r\n", "Zeile 2"},
    };
    for (const auto& c : cases) {
        ui.clear_boxes();
        write_bytes(table_path(), c.bytes);
        ui.file_answers.push_back(table_path());
        choose_menu_entry(QStringLiteral("Produkte aus Tabelle einlesen..."));
        ASSERT_EQ(ui.errors().size(), 1u) << c.bytes;
        EXPECT_NE(ui.errors()[0].find(c.said), std::string::npos) << ui.errors()[0];
        EXPECT_EQ(records(), lines_of(line_list::of_bytes(products_dat)));
        EXPECT_FALSE(form->unsaved.has(content::products));
    }
}

// LibreOffice Calc without a display: `arguments` after a profile of the
// test's own; false with the output when it fails.
::testing::AssertionResult run_calc(const QString& program, const QString& profile,
                                    const QStringList& arguments) {
    QProcess calc;
    calc.setProcessChannelMode(QProcess::MergedChannels);
    calc.start(program,
               QStringList{"-env:UserInstallation=file://" + profile, "--headless", "--norestore"} +
                   arguments);
    if (!calc.waitForFinished(180000) || calc.exitCode() != 0)
        return ::testing::AssertionFailure() << calc.readAll().toStdString();
    return ::testing::AssertionSuccess();
}

// The table as a spreadsheet program takes it: opened with every column as
// text (as the README tells), saved as .xlsx, opened again and saved as CSV
// in its own form (LF, every text quoted, no byte-order mark).
TEST_F(products_table_test, a_table_through_libreoffice_calc_reads_back_unchanged) {
    const QString calc = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (calc.isEmpty())
        GTEST_SKIP() << "LibreOffice Calc (soffice, Debian package libreoffice-calc-nogui) is "
                        "not installed";
    const QString folder = path_to_qt(program.file("calc"));
    const QString text_columns = QStringLiteral("1/2/2/2/3/2/4/2/5/2/6/2/7/2/8/2/9/2");
    export_to(table_path());
    ASSERT_TRUE(run_calc(calc, folder + "/profile",
                         {"--infilter=CSV:59,34,76,1," + text_columns, "--convert-to", "xlsx",
                          "--outdir", folder + "/xlsx", path_to_qt(table_path())}));
    ASSERT_TRUE(run_calc(calc, folder + "/profile",
                         {"--convert-to", "csv:Text - txt - csv (StarCalc):59,34,76,1", "--outdir",
                          folder + "/csv", folder + "/xlsx/produkte.xlsx"}));
    const std::string back = path_from_qt(folder + "/csv/produkte.csv");
    ASSERT_NE(read_bytes(back), read_bytes(table_path())); // another form of the same table

    const preview seen = import_from(back, true);
    EXPECT_EQ(seen.verdicts, std::vector<std::string>(3, "unverändert")) << seen.summary;
    EXPECT_FALSE(seen.can_take);
    EXPECT_EQ(records(), lines_of(line_list::of_bytes(products_dat)));
}

} // namespace
} // namespace korvana::test
