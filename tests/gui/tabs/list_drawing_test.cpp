// What the lists show on screen after each action: the window draws anew only
// what an action changes, so the pixels it shows must equal a fresh drawing of
// the whole list (warning marks, texts, selection).

#include "products_fixture.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>
#include <QWindow>

namespace korvana::test {
namespace {

// 5 and 6 are each there twice: every entry is marked.
const std::string categories = "1|Kerzen\r\n2|Seifen\r\n";
const std::string products_dat = "5|Kerze|Rot|1|10 cm|4,50|19\r\n"
                                 "6|Seife|Mild|2|100 g|3,00|7\r\n"
                                 "5|Stab|Lang|1|20 cm|1,00|19\r\n"
                                 "6|Docht|Kurz|2|1 m|0,50|19\r\n"
                                 "9|Wachs|Gelb|1|1 kg|8,00|19\r\n";

class list_drawing_test : public products_test {
protected:
    void start(const std::string& products) {
        start_with(categories, products);
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    // The list's viewport as the window shows it once the pending repaints
    // are done, and as it draws itself anew.
    static QImage shown(QWidget& widget) {
        QWindow* window = widget.window()->windowHandle();
        const QPoint at = widget.mapTo(widget.window(), QPoint(0, 0));
        return window->screen()
            ->grabWindow(window->winId(), at.x(), at.y(), widget.width(), widget.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
    static QImage drawn_anew(QWidget& widget) {
        return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    // A part left undrawn stays so: waiting cannot hide it.
    // The list, and with `bar` its scroll bar.
    void expect_current(const char* after, bool bar = false) {
        std::vector<QWidget*> parts{products().viewport()};
        if (bar)
            parts.push_back(products().verticalScrollBar());
        for (QWidget* part : parts)
            EXPECT_TRUE(wait_until([&] { return shown(*part) == drawn_anew(*part); }))
                << "after " << after << " in " << part->metaObject()->className();
    }
    void click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    // Selects the entry with a click and leaves the mouse outside the list,
    // where the rows no longer mark the one beneath it.
    void choose(int row) {
        select_product(row);
        QTest::mouseMove(form->button_products_save);
        ASSERT_TRUE(wait_until([this] { return !products().viewport()->underMouse(); }));
    }

    void edit_number(int row, const char* number) {
        choose(row);
        ASSERT_TRUE(open_dialog(form->button_products_edit, [&] {
            type_into(dialog().edit_number, number);
            QTest::mouseClick(dialog().button_edit, Qt::LeftButton);
        }));
    }
    void press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::ControlModifier) {
        products().setFocus();
        QTest::keyClick(&products(), key, mods);
    }
};

TEST_F(list_drawing_test, each_action_shows_the_marks_it_changes) {
    start(products_dat);
    ASSERT_FALSE(products().mark_of(2).isEmpty());
    expect_current("the start");
    // Two steps from the saved state: the tab's unsaved mark stays, which
    // would otherwise have the whole window drawn anew at each step.
    choose(4);
    click(form->button_products_up);
    click(form->button_products_down);
    ASSERT_TRUE(form->unsaved.has(content::products));
    // The current entry shows a focus frame while the focus came by the
    // keyboard.
    products().setFocus(Qt::TabFocusReason);
    expect_current("the focus arriving");
    form->button_products_save->setFocus(Qt::TabFocusReason);
    expect_current("the focus leaving");
    products().setFocus(Qt::BacktabFocusReason);
    expect_current("the focus coming back");
    // Entry 2 loses its mark although only entry 0 changed; 6 stays shared.
    edit_number(0, "7");
    ASSERT_TRUE(products().mark_of(2).isEmpty());
    ASSERT_FALSE(products().mark_of(1).isEmpty());
    expect_current("an edit that ends a shared number");
    press(Qt::Key_Z);
    ASSERT_FALSE(products().mark_of(2).isEmpty());
    expect_current("its undo");
    press(Qt::Key_Y);
    expect_current("its redo");
    // The last shared number goes: no entry is marked any more.
    edit_number(3, "8");
    ASSERT_FALSE(products().any_marks());
    expect_current("an edit that ends the last mark");
    press(Qt::Key_Z);
    expect_current("its undo");

    choose(1);
    click(form->button_products_down);
    expect_current("a move down");
    click(form->button_products_up);
    expect_current("a move up");
    choose(0);
    click(form->button_products_delete);
    expect_current("a delete");
    press(Qt::Key_Z);
    expect_current("its undo");
    press(Qt::Key_Y);
    expect_current("its redo");
    choose(3);
    click(form->button_products_delete);
    expect_current("a delete of the last entry");
    press(Qt::Key_Z);
    expect_current("its undo");
    EXPECT_TRUE(ui.boxes.empty());
}

// A list longer than the box: the rows after a delete or an insert move up
// or down on screen, at the end of the list the view scrolls back, and the
// scroll bar follows its range.
TEST_F(list_drawing_test, a_long_list_shows_each_delete_and_undo) {
    std::string many;
    for (int i = 0; i < 80; ++i)
        many += std::to_string(100 + i % 70) + "|Produkt " + std::to_string(i) +
                "|Text|1|1 St|1,00|19\r\n";
    start(many);
    choose(3);
    press(Qt::Key_Delete, Qt::NoModifier);
    expect_current("a delete near the top", true);
    press(Qt::Key_Z);
    expect_current("its undo", true);
    press(Qt::Key_End, Qt::NoModifier);
    press(Qt::Key_Up, Qt::NoModifier);
    ASSERT_EQ(products().selected(), 78);
    ASSERT_GT(products().verticalScrollBar()->value(), 0);
    press(Qt::Key_Delete, Qt::NoModifier);
    expect_current("a delete at the end of the list", true);
    press(Qt::Key_Z);
    expect_current("its undo", true);
    press(Qt::Key_Y);
    expect_current("its redo", true);
    press(Qt::Key_Home, Qt::NoModifier);
    press(Qt::Key_PageDown, Qt::NoModifier);
    press(Qt::Key_Delete, Qt::NoModifier);
    expect_current("a delete at the bottom of the box", true);
    press(Qt::Key_Z);
    expect_current("its undo", true);
    EXPECT_TRUE(ui.boxes.empty());
}

} // namespace
} // namespace korvana::test
