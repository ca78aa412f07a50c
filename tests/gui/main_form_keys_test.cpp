// The main window's keys: Ctrl+S saves what the current tab shows as its save
// button does, Ctrl+PageDown and Ctrl+PageUp step through the text pages.

#include "main_form_fixture.h"

#include "tabs/text_rows.h"
#include "widgets/list_box_view.h"
#include "widgets/multi_row_tabs.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>

#include <filesystem>
#include <map>
#include <string>

namespace korvana::test {
namespace {

using snapshot = std::map<std::string, std::string>;

// Starts the main window on one category and one product that belongs to it. The files are written
// before start(), so the window finds them when it opens.
class main_form_keys_test : public main_form_test {
protected:
    void SetUp() override {
        write_config(data_folder(), "60", "60");
        write_bytes(program.file("categories.dat"), "1|Kerzen\r\n");
        write_bytes(program.file("products.dat"), "5|Kerze|Rot|1|10 cm|4,50|19\r\n");
        start();
        form->activateWindow();
        // Keys are sent to QApplication::focusWidget(), which is null until the window is active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    // Every file of the shop and the program folder but the backup sets.
    snapshot files() const {
        // Maps each path to its content in comparable form. The backup sets are left out because
        // saving adds to them, so two saves of the same data would otherwise look different.
        snapshot all;
        for (const std::string& root : {shop.path(), program.path()})
            for (const auto& entry :
                 std::filesystem::recursive_directory_iterator(native_path(root)))
                if (entry.is_regular_file() &&
                    path_text(entry.path()).value().find("Sicherungen") == std::string::npos)
                    all[path_text(entry.path()).value()] =
                        comparable_bytes(path_text(entry.path()).value(),
                                         read_bytes(path_text(entry.path()).value()));
        return all;
    }

    // Goes to the focused control and not to the form, so the shortcut has to work from wherever
    // the user is.
    static void press_ctrl_s() {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    }

    QWidget* current_text_page() const { return form->pagecontrol_texts->currentWidget(); }
};

// Ctrl+S writes files, and the button then writes the very same bytes again.
TEST_F(main_form_keys_test, ctrl_s_saves_the_current_tab_as_its_button_does) {
    // sub_page is null for Kategorien and Produkte, which are main tabs of their own. The focus
    // differs too: a memo, a list and a button.
    struct save_case {
        std::string name;
        QWidget* page;
        QWidget* sub_page; // of the Texts tab
        QWidget* focus;    // where the keys are pressed
        QPushButton* button;
    };
    std::vector<save_case> cases;
    // Taking the cases from text_rows means that a page added to that table is tested as well.
    for (const text_row& row : text_rows)
        cases.push_back({row.caption, form->page_texts, form.get()->*row.page,
                         static_cast<QWidget*>(form.get()->*row.memo), form.get()->*row.button});
    cases.push_back({"Kategorien", form->page_categories, nullptr,
                     static_cast<QWidget*>(form->listbox_categories),
                     form->button_categories_save});
    cases.push_back({"Produkte", form->page_products, nullptr,
                     static_cast<QWidget*>(form->button_products_new), form->button_products_save});
    for (const save_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Main tab first, then sub-page, then focus: a control on a hidden page cannot take the
        // keyboard focus.
        click_tab(c.page);
        if (c.sub_page)
            form->pagecontrol_texts->setCurrentWidget(c.sub_page);
        c.focus->setFocus();
        // Text is typed on the text pages alone. The other two tabs are saved without an edit, and
        // Ctrl+S must write there as well.
        if (auto* memo = qobject_cast<QPlainTextEdit*>(c.focus))
            QTest::keyClicks(memo, "Hallo");
        // Taken after the typing, so the difference below is due to the key press.
        const snapshot before = files();
        press_ctrl_s();
        const snapshot saved = files();
        EXPECT_NE(saved, before);
        EXPECT_FALSE(form->unsaved.any());
        // With nothing edited in between, the button must reproduce what Ctrl+S wrote, which shows
        // that both save the same data.
        QTest::mouseClick(c.button, Qt::LeftButton);
        EXPECT_EQ(files(), saved);
    }
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(main_form_keys_test, ctrl_s_on_the_start_and_options_tabs_does_nothing) {
    // Leaves an unsaved text behind, so there is something that Ctrl+S could wrongly save from
    // another tab.
    QTest::keyClicks(form->memo_agb, "Hallo");
    for (QWidget* page : {form->page_start, form->page_options}) {
        click_tab(page);
        const snapshot before = files();
        // Puts the focus on the main tabs, so the key press starts outside any text page.
        form->pagecontrol->setFocus();
        press_ctrl_s();
        EXPECT_EQ(files(), before);
    }
    // The typed text still counts as unsaved, so the key has neither written nor dropped it.
    EXPECT_TRUE(form->unsaved.any_text());
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(main_form_keys_test, ctrl_page_down_and_up_step_the_text_pages_round_into_their_memos) {
    click_tab(form->page_texts);
    form->memo_welcome->setFocus();
    // As many steps as there are pages, so the last one comes round to the start: at step == size
    // the remainder is 0, the first row.
    for (std::size_t step = 1; step <= text_rows.size(); ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown, Qt::ControlModifier);
        const text_row& row = text_rows[step % text_rows.size()];
        EXPECT_EQ(current_text_page(), form.get()->*row.page) << step;
        EXPECT_EQ(QApplication::focusWidget(), form.get()->*row.memo) << step;
    }
    // Backwards over the same edge, from the first page to the last.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(current_text_page(), form->pagetext_wir);
    EXPECT_EQ(QApplication::focusWidget(), form->memo_wir);
    // The current sub-tab shows the focus while it is on its page.
    EXPECT_TRUE(form->pagecontrol_texts->rows()->shows_focus());
    // With the focus asked for outside the text pages, the sub-tab must lose its mark; the focus
    // then goes back to memo_wir for the next step.
    form->button_categories_new->setFocus();
    EXPECT_FALSE(form->pagecontrol_texts->rows()->shows_focus());
    form->memo_wir->setFocus();
    // From a save button too; Ctrl+Tab still steps the main tabs.
    form->button_wir->setFocus();
    // One page back from the last. The focus lands in that page's memo, from where the Ctrl+Tab
    // below is pressed.
    QTest::keyClick(form->button_wir, Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(current_text_page(), form->pagetext_widerruf);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(current_tab(), form->page_categories);
    EXPECT_TRUE(ui.boxes.empty());
}

} // namespace
} // namespace korvana::test
