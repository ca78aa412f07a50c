// Unsaved texts and lists: marked on the tabs, asked about when closing.
#include "main_form_fixture.h"

#include "widgets/list_box_view.h"
#include "widgets/multi_row_tabs.h"

#include <QPlainTextEdit>
#include <QPushButton>

#include <filesystem>

namespace korvana::test {
namespace {

class unsaved_changes_test : public main_form_test {
protected:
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
    EXPECT_EQ(form->pagecontrol->tabText(form->pagecontrol->indexOf(form->page_texts)),
              QStringLiteral("Texte"));

    ui.confirm_answers = {false};
    EXPECT_FALSE(form->close()); // Cancel keeps the program open
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].kind, shown_box::confirm);
    EXPECT_NE(ui.boxes[0].text.find("- AGB"), std::string::npos);
    EXPECT_EQ(ui.boxes[0].text.find("Kategorien"), std::string::npos);

    ui.confirm_answers = {true};
    EXPECT_TRUE(form->close());
    EXPECT_EQ(read_bytes(program.file("agb.dat")), "alt\r\n");
}

TEST_F(unsaved_changes_test, a_changed_list_is_marked_until_its_save) {
    start();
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

    std::filesystem::create_directories(native_path(data_folder()));
    form->button_agb->click();
    EXPECT_EQ(ui.errors().size(), 1u);
    EXPECT_FALSE(form->unsaved.any());
    EXPECT_FALSE(marked(form->page_texts));
    EXPECT_FALSE(text_marked(form->pagetext_agb));
    EXPECT_FALSE(read_bytes(shop.file("agb.html")).empty());
}

} // namespace
} // namespace korvana::test
