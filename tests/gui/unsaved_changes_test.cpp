// Unsaved texts and lists: marked on the tabs, asked about when closing.
#include "main_form_fixture.h"
#include "message_helpers.h"

#include "widgets/list_box_view.h"
#include "widgets/multi_row_tabs.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

#include <filesystem>

namespace korvana::test {
namespace {

// Changes texts and lists in a started form and follows the mark from form->unsaved to the tab
// icons and on to the question asked by close(). Closing with unsaved content has three outcomes:
// Cancel keeps the form open, OK closes it without saving, and the third button saves first and
// closes only if the saves succeed. The tests pick one through ui.confirm_answers or
// ui.choice_answers, which must be set before close(). A last test checks the wording of the
// publishing question on unsaved_changes alone, without a form.
class unsaved_changes_test : public main_form_test {
protected:
    // The mark is the tab's icon, so a null icon means unmarked. A changed text shows on two
    // levels: here on the main tab, and in text_marked on the inner tab of that text.
    bool marked(QWidget* page) const {
        return !form->pagecontrol->tabIcon(form->pagecontrol->indexOf(page)).isNull();
    }
    bool text_marked(QWidget* page) const {
        return !form->pagecontrol_texts->tabIcon(form->pagecontrol_texts->indexOf(page)).isNull();
    }
};

TEST_F(unsaved_changes_test, loading_marks_nothing) {
    write_bytes(program.file("agb.dat"), "AGB-Text\r\n");
    write_bytes(program.file("categories.dat"), "1|Kerzen\r\n");
    start();
    EXPECT_FALSE(form->unsaved.any());
    for (QWidget* page : {form->page_texts, form->page_categories, form->page_products})
        EXPECT_FALSE(marked(page));
    // With nothing marked, closing succeeds without a box.
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(unsaved_changes_test, an_edited_text_is_marked_and_closing_asks_by_name) {
    write_bytes(program.file("agb.dat"), "alt\r\n");
    start();
    form->memo_agb->setPlainText("neu");
    EXPECT_TRUE(marked(form->page_texts));
    EXPECT_TRUE(text_marked(form->pagetext_agb));
    EXPECT_FALSE(text_marked(form->pagetext_welcome));
    EXPECT_FALSE(marked(form->page_categories));
    // The caption itself stays the same; the mark is the icon alone.
    EXPECT_EQ(form->pagecontrol->tabText(form->pagecontrol->indexOf(form->page_texts)),
              QStringLiteral("Texte"));

    ui.confirm_answers = {false};
    EXPECT_FALSE(form->close()); // Cancel keeps the program open
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].kind, shown_box::confirm);
    EXPECT_NE(ui.boxes[0].text.find("- AGB"), std::string::npos);
    EXPECT_EQ(ui.boxes[0].text.find("Kategorien"), std::string::npos);

    // OK accepts losing the change: the form closes and agb.dat keeps its old content.
    ui.choice_answers = {choice::ok};
    EXPECT_TRUE(form->close());
    EXPECT_EQ(ui.other_buttons.back(), "Alles speichern und beenden");
    EXPECT_EQ(read_bytes(program.file("agb.dat")), "alt\r\n");
}

// "Alles speichern und beenden": each unsaved text and list saved as its own
// button saves it, then the program ends.
TEST_F(unsaved_changes_test, saving_everything_at_closing_saves_each_tab_as_its_button) {
    write_config(data_folder(), "60", "60");
    write_bytes(program.file("agb.dat"), "alt\r\n");
    write_bytes(program.file("categories.dat"), "1|Kerzen\r\n");
    start();
    form->memo_agb->setPlainText("neu");
    // The save writes the full record from category_lines, while the change to the list box sets
    // the mark. Leaving out either one would test only half of the path.
    form->category_lines.add("2|Seifen");
    form->listbox_categories->add("2        Seifen");
    ASSERT_EQ(form->unsaved.which(), (std::vector<content>{content::agb, content::categories}));

    ui.choice_answers = {choice::other};
    EXPECT_TRUE(form->close());
    EXPECT_FALSE(form->unsaved.any());
    EXPECT_TRUE(ui.errors().empty());
    // One text save writes two files, the working copy with the bare text and the shop page around
    // it; the list save likewise writes categories.dat and categories.js.
    EXPECT_EQ(read_bytes(program.file("agb.dat")), "neu\r\n");
    EXPECT_NE(read_bytes(shop.file("agb.html")).find("neu"), std::string::npos);
    EXPECT_EQ(read_bytes(program.file("categories.dat")), "1|Kerzen\r\n2|Seifen\r\n");
    EXPECT_NE(read_bytes(data_folder() + "categories.js").find("'2|Seifen'"), std::string::npos);
}

// A save that fails keeps the program open; what it did not save stays
// marked, and the saves after it are not tried.
TEST_F(unsaved_changes_test, a_failed_save_at_closing_keeps_the_program_open) {
    write_config(data_folder(), "60", "60");
    start();
    form->memo_agb->setPlainText("neu");
    form->memo_wir->setPlainText("wir");
    std::filesystem::remove_all(native_path(shop.path())); // the shop root is gone
    ui.choice_answers = {choice::other};
    EXPECT_FALSE(form->close());
    // A single error although two texts are unsaved: agb is saved first and fails, and wir is not
    // attempted. Both therefore stay marked and both working copies stay empty.
    EXPECT_EQ(first_lines(ui.errors()),
              std::vector<std::string>{"Cannot create file " + shop.file("agb.html")});
    EXPECT_EQ(form->unsaved.which(), (std::vector<content>{content::agb, content::wir}));
    EXPECT_EQ(read_bytes(program.file("agb.dat")), "");
    EXPECT_EQ(read_bytes(program.file("wir.dat")), "");
}

TEST_F(unsaved_changes_test, a_changed_list_is_marked_until_its_save) {
    start();
    // Changing the list box is enough to set the mark; product_lines is not touched here.
    form->listbox_products->add("1        Tisch");
    EXPECT_TRUE(form->unsaved.has(content::products));
    EXPECT_TRUE(marked(form->page_products));
    EXPECT_FALSE(marked(form->page_categories));

    ui.confirm_answers = {false};
    EXPECT_FALSE(form->close());
    EXPECT_NE(ui.boxes.back().text.find("- Produkte"), std::string::npos);
}

TEST_F(unsaved_changes_test, only_a_save_that_succeeds_clears_the_mark) {
    write_config(data_folder(), "300", "300");
    start();
    form->memo_agb->setPlainText("neu");
    std::filesystem::remove_all(native_path(shop.path()));
    form->button_agb->click(); // the shop root is gone: the file-create error
    EXPECT_EQ(ui.errors().size(), 1u);
    EXPECT_TRUE(form->unsaved.has(content::agb));

    // The data folder lies inside the shop root, so creating it with its parents brings back both
    // folders removed above.
    std::filesystem::create_directories(native_path(data_folder()));
    form->button_agb->click();
    // The boxes were not cleared, so the count of one is still the first failure and the second
    // save added no error.
    EXPECT_EQ(ui.errors().size(), 1u);
    EXPECT_FALSE(form->unsaved.any());
    EXPECT_FALSE(marked(form->page_texts));
    EXPECT_FALSE(text_marked(form->pagetext_agb));
    EXPECT_FALSE(read_bytes(shop.file("agb.html")).empty());
}

// A mark appearing or going changes only its tab's caption: the pages keep
// their place and size (a moved page is a visible jump and a full redraw).
TEST_F(unsaved_changes_test, a_mark_moves_no_page) {
    start();
    // Positions are mapped to the form, so a shift of any widget between page and form shows up as
    // well as a move of the page itself. Sizes are recorded too.
    const auto places = [this] {
        std::vector<QRect> rects;
        for (QWidget* page : {form->page_texts, form->page_products, form->pagetext_agb})
            rects.push_back(QRect(page->mapTo(form.get(), QPoint()), page->size()));
        return rects;
    };
    form->pagecontrol->setCurrentWidget(form->page_texts);
    // Lets pending layout work finish, so that the saved places are the settled ones and not an
    // interim state.
    QApplication::processEvents();
    const std::vector<QRect> saved = places();

    form->memo_agb->setPlainText("neu");
    form->listbox_products->add("1        Tisch");
    ASSERT_TRUE(marked(form->page_texts) && text_marked(form->pagetext_agb) &&
                marked(form->page_products));
    // Layout requests may be waiting in the event queue; without running them, a page that moves
    // late would go unnoticed.
    QApplication::processEvents();
    EXPECT_EQ(places(), saved);
    // Only the tab bar was resized: where the tab widget's own layout puts it.
    QTabBar* bar = form->pagecontrol->tabBar();
    const QRect bar_place = bar->geometry();
    const int products = form->pagecontrol->indexOf(form->page_products);
    // Setting the same icon again changes nothing to see but makes the tab widget lay itself out.
    // If the bar had been put anywhere else when the mark appeared, it would jump now.
    form->pagecontrol->setTabIcon(products, form->pagecontrol->tabIcon(products));
    EXPECT_EQ(bar->geometry(), bar_place);
    EXPECT_EQ(places(), saved);

    // Removing the marks must be as quiet as setting them, so the places are compared with the
    // same saved ones.
    form->unsaved.clear_all();
    ASSERT_FALSE(marked(form->page_texts) || marked(form->page_products));
    QApplication::processEvents();
    EXPECT_EQ(places(), saved);
}

} // namespace
} // namespace korvana::test

namespace korvana::test {
namespace {

// The cases cover the German grammar of the sentence. One item takes "ist" or "sind" by its own
// number, so the AGB alone already need "sind" while the Impressum takes "ist". Two items are
// joined by "und"; with three, a comma separates the first two and "und" comes before the last.
TEST(unsaved_changes_question, before_publishing_names_what_is_unsaved_in_a_sentence) {
    const struct {
        std::vector<content> unsaved;
        const char* question;
    } cases[] = {
        {{content::agb}, "Die AGB sind noch nicht gespeichert. Trotzdem veröffentlichen?"},
        {{content::impressum},
         "Das Impressum ist noch nicht gespeichert. Trotzdem "
         "veröffentlichen?"},
        {{content::wir},
         "Der Text »Wir über uns« ist noch nicht gespeichert. Trotzdem "
         "veröffentlichen?"},
        {{content::welcome, content::products},
         "Der Startseiten-Text und die Produkte sind noch nicht gespeichert. Trotzdem "
         "veröffentlichen?"},
        {{content::agb, content::widerruf, content::categories},
         "Die AGB, der Widerruf und die Kategorien sind noch nicht gespeichert. Trotzdem "
         "veröffentlichen?"},
    };
    for (const auto& c : cases) {
        // A new object for each case, so marks from the case before cannot slip into the sentence.
        unsaved_changes changes;
        for (content unsaved : c.unsaved)
            changes.mark(unsaved);
        EXPECT_EQ(changes.publishing_question().toStdString(), c.question);
    }
}

} // namespace
} // namespace korvana::test
