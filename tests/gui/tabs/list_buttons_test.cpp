// The four selection buttons of each list tab are enabled exactly while an
// entry is selected, whether the mouse, the keyboard or the program selects.

#include "main_form_fixture.h"

#include "widgets/list_box_view.h"

#include <QPushButton>

namespace korvana::test {
namespace {

struct list_tab {
    const char* name;
    QWidget* Tmain_form::*page;
    list_box_view* Tmain_form::*list;
    std::vector<QPushButton * Tmain_form::*> selection_buttons;
    std::vector<QPushButton * Tmain_form::*> other_buttons;
};

const list_tab tabs[] = {
    {"categories",
     &Tmain_form::page_categories,
     &Tmain_form::listbox_categories,
     {&Tmain_form::button_categories_edit, &Tmain_form::button_categories_delete,
      &Tmain_form::button_categories_up, &Tmain_form::button_categories_down},
     {&Tmain_form::button_categories_new, &Tmain_form::button_categories_save}},
    {"products",
     &Tmain_form::page_products,
     &Tmain_form::listbox_products,
     {&Tmain_form::button_products_edit, &Tmain_form::button_products_delete,
      &Tmain_form::button_products_up, &Tmain_form::button_products_down},
     {&Tmain_form::button_products_new, &Tmain_form::button_products_save}},
};

class list_buttons_test : public main_form_test {
protected:
    void SetUp() override {
        write_config(data_folder(), "60", "60");
        write_bytes(program.file("categories.dat"), "1|A\r\n2|B\r\n3|C\r\n");
        write_bytes(program.file("products.dat"), "1|A|d|1|s|p|m\r\n2|B|d|1|s|p|m\r\n");
        start();
    }

    // How many of the tab's selection buttons are enabled; the others always are.
    int enabled(const list_tab& tab) const {
        for (auto other : tab.other_buttons)
            EXPECT_TRUE((form.get()->*other)->isEnabled());
        int count = 0;
        for (auto button : tab.selection_buttons)
            count += (form.get()->*button)->isEnabled() ? 1 : 0;
        return count;
    }

    void click_entry(list_box_view* list, int row, Qt::KeyboardModifiers keys = {}) {
        const QRect rect = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, keys, rect.center());
    }
};

TEST_F(list_buttons_test, the_mouse_selects_and_deselects) {
    for (const list_tab& tab : tabs) {
        SCOPED_TRACE(tab.name);
        click_tab(form.get()->*tab.page);
        ASSERT_TRUE(ui.boxes.empty());
        list_box_view* list = form.get()->*tab.list;
        EXPECT_EQ(enabled(tab), 0);
        click_entry(list, 1);
        EXPECT_EQ(list->selected(), 1);
        EXPECT_EQ(enabled(tab), 4);
        click_entry(list, 1, Qt::ControlModifier);
        EXPECT_EQ(list->selected(), -1);
        EXPECT_EQ(enabled(tab), 0);
    }
}

TEST_F(list_buttons_test, the_keyboard_selects) {
    for (const list_tab& tab : tabs) {
        SCOPED_TRACE(tab.name);
        click_tab(form.get()->*tab.page);
        list_box_view* list = form.get()->*tab.list;
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Space); // the entry with the focus frame
        EXPECT_EQ(list->selected(), 0);
        EXPECT_EQ(enabled(tab), 4);
        QTest::keyClick(list, Qt::Key_End);
        EXPECT_EQ(list->selected(), list->count() - 1);
        EXPECT_EQ(enabled(tab), 4);
        QTest::keyClick(list, Qt::Key_Space, Qt::ControlModifier);
        EXPECT_EQ(list->selected(), -1);
        EXPECT_EQ(enabled(tab), 0);
    }
}

TEST_F(list_buttons_test, the_program_selects_and_deletes) {
    for (const list_tab& tab : tabs) {
        SCOPED_TRACE(tab.name);
        list_box_view* list = form.get()->*tab.list;
        list->select(0);
        EXPECT_EQ(enabled(tab), 4);
        list->erase(0); // the selected entry
        EXPECT_EQ(list->selected(), -1);
        EXPECT_EQ(enabled(tab), 0);
        list->select(0);
        list->set_entries({"x"});
        EXPECT_EQ(enabled(tab), 0);
    }
    EXPECT_TRUE(ui.boxes.empty());
}

} // namespace
} // namespace korvana::test
