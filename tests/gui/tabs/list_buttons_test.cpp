// The four selection buttons of each list tab are enabled exactly while an
// entry is selected, whether the mouse, the keyboard or the program selects;
// the lists by keyboard: the moving keys, Enter to edit, the find field.

#include "main_form_fixture.h"
#include "modal.h"

#include "secondary_windows.h"
#include "widgets/list_box_view.h"
#include "widgets/list_find_field.h"

#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>

namespace korvana::test {
namespace {

struct list_tab {
    const char* name;
    QWidget* Tmain_form::*page;
    list_box_view* Tmain_form::*list;
    list_find_field* Tmain_form::*find;
    const char* edit_caption;
    std::vector<QPushButton * Tmain_form::*> selection_buttons;
    std::vector<QPushButton * Tmain_form::*> other_buttons;
};

const list_tab tabs[] = {
    {"categories",
     &Tmain_form::page_categories,
     &Tmain_form::listbox_categories,
     &Tmain_form::edit_categories_find,
     "Korvana - Kategorie editieren",
     {&Tmain_form::button_categories_edit, &Tmain_form::button_categories_delete,
      &Tmain_form::button_categories_up, &Tmain_form::button_categories_down},
     {&Tmain_form::button_categories_new, &Tmain_form::button_categories_save}},
    {"products",
     &Tmain_form::page_products,
     &Tmain_form::listbox_products,
     &Tmain_form::edit_products_find,
     "Korvana - Produkt editieren",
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
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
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

// As in a Windows list box, a moving key in a list with nothing selected
// selects the first entry, also in a list of one entry.
TEST_F(list_buttons_test, a_moving_key_selects_the_first_entry_when_none_is_selected) {
    const Qt::Key keys[] = {Qt::Key_Down, Qt::Key_Up,       Qt::Key_Home,
                            Qt::Key_End,  Qt::Key_PageDown, Qt::Key_PageUp};
    const std::vector<std::string> sizes[] = {{"x"}, {"x", "y", "z"}};
    for (const list_tab& tab : tabs) {
        click_tab(form.get()->*tab.page);
        list_box_view* list = form.get()->*tab.list;
        for (const std::vector<std::string>& entries : sizes) {
            for (const Qt::Key key : keys) {
                SCOPED_TRACE(std::string(tab.name) + " " + std::to_string(entries.size()) +
                             " entries, key " + QKeySequence(key).toString().toStdString());
                list->set_entries(entries);
                list->setFocus();
                QSignalSpy by_user(list, &list_box_view::user_selection_changed);
                QTest::keyClick(list, key);
                EXPECT_EQ(list->selected(), 0);
                EXPECT_EQ(by_user.count(), 1);
                EXPECT_EQ(enabled(tab), 4);
            }
        }
        // Once an entry is selected the keys move as usual; an empty list stays empty.
        list->set_entries({"x", "y", "z"});
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Down);
        EXPECT_EQ(list->selected(), 1);
        list->set_entries({});
        QTest::keyClick(list, Qt::Key_Down);
        EXPECT_EQ(list->selected(), -1);
    }
}

TEST_F(list_buttons_test, enter_on_the_selected_entry_opens_it_for_editing) {
    create_secondary_windows(ui, *form);
    for (const list_tab& tab : tabs) {
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
            SCOPED_TRACE(tab.name);
            click_tab(form.get()->*tab.page);
            list_box_view* list = form.get()->*tab.list;
            list->setFocus();
            QTest::keyClick(list, Qt::Key_Down);
            QTest::keyClick(list, Qt::Key_Down);
            QString caption;
            const next_modal modal([&](QWidget& window) {
                caption = window.windowTitle();
                QTest::keyClick(&window, Qt::Key_Escape); // the window may not be active yet
            });
            QTest::keyClick(list, key);
            EXPECT_EQ(caption.toStdString(), tab.edit_caption);
        }
    }
    EXPECT_TRUE(ui.boxes.empty());
}

// Ctrl+F anywhere on the tab shows the field at the list's bottom, below its
// entries, without moving a control; typing finds by number or name, F3 and
// Enter the next, Escape closes and keeps the selection.
TEST_F(list_buttons_test, the_find_field_selects_by_number_or_name) {
    for (const list_tab& tab : tabs) {
        SCOPED_TRACE(tab.name);
        click_tab(form.get()->*tab.page);
        list_box_view* list = form.get()->*tab.list;
        list_find_field* find = form.get()->*tab.find;
        list->set_entries(
            {"1        Kerzen", "2        Seifen", "12       Kerzenhalter", "7        \xd6le"});
        QPushButton* save = form.get()->*tab.other_buttons[1];
        save->setFocus();
        const QRect list_place = list->geometry();
        EXPECT_FALSE(find->isVisible());
        QTest::keyClick(save, Qt::Key_F, Qt::ControlModifier);
        ASSERT_TRUE(find->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), find);
        EXPECT_EQ(list->geometry(), list_place);
        EXPECT_TRUE(list->contentsRect().contains(find->geometry()));
        EXPECT_EQ(find->geometry().top(), list->viewport()->geometry().bottom() + 1);
        EXPECT_EQ(find->geometry().bottom(), list->contentsRect().bottom());

        QTest::keyClicks(find, "KERZ");
        EXPECT_EQ(list->selected(), 0);
        EXPECT_EQ(enabled(tab), 4);
        QTest::keyClick(find, Qt::Key_F3);
        EXPECT_EQ(list->selected(), 2);
        QTest::keyClick(find, Qt::Key_Return);
        EXPECT_EQ(list->selected(), 0); // round to the start
        find->clear();
        QTest::keyClicks(find, "12");
        EXPECT_EQ(list->selected(), 2);
        find->clear();
        QTest::sendKeyEvent(QTest::Click, find, Qt::Key_unknown, QStringLiteral("ö"), {});
        QTest::keyClicks(find, "l");
        EXPECT_EQ(list->selected(), 3);
        QTest::keyClicks(find, "x"); // no entry: the selection stays
        EXPECT_EQ(list->selected(), 3);

        QTest::keyClick(find, Qt::Key_Escape);
        EXPECT_FALSE(find->isVisible());
        EXPECT_EQ(list->selected(), 3);
        EXPECT_EQ(QApplication::focusWidget(), list);
        EXPECT_EQ(list->viewport()->geometry().bottom(), list->contentsRect().bottom());
    }
    EXPECT_TRUE(ui.boxes.empty());
}

// A hit in the last rows is scrolled clear of the field, whether typed or
// already selected when the field opens; the hint fits the field.
TEST_F(list_buttons_test, the_find_field_keeps_its_hit_in_sight) {
    for (const list_tab& tab : tabs) {
        SCOPED_TRACE(tab.name);
        click_tab(form.get()->*tab.page);
        list_box_view* list = form.get()->*tab.list;
        list_find_field* find = form.get()->*tab.find;
        std::vector<std::string> entries;
        for (int i = 1; i <= 60; ++i)
            entries.push_back(std::to_string(i) + "        Eintrag " + std::to_string(i));
        list->set_entries(entries);
        // Inside the list's visible area and not under the field.
        const auto in_sight = [&](int row) {
            const QRect shown = list->visualRect(list->model()->index(row, 0));
            const QRect field(list->viewport()->mapFrom(list, find->geometry().topLeft()),
                              find->size());
            return list->viewport()->rect().contains(shown) &&
                   (!find->isVisible() || !shown.intersects(field));
        };
        list->select(59);
        ASSERT_TRUE(in_sight(59));
        list->setFocus();
        QTest::keyClick(list, Qt::Key_F, Qt::ControlModifier);
        ASSERT_TRUE(find->isVisible());
        EXPECT_TRUE(in_sight(59));
        list->select(0);
        QTest::keyClicks(find, "Eintrag 58");
        EXPECT_EQ(list->selected(), 57);
        EXPECT_TRUE(in_sight(57));

        // The hint within the frame and the field's own margins.
        EXPECT_LE(find->fontMetrics().horizontalAdvance(find->placeholderText()), find->width() - 8)
            << find->placeholderText().toStdString();
        EXPECT_TRUE(find->placeholderText().startsWith("Suchen"));
        QTest::keyClick(find, Qt::Key_Escape);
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
