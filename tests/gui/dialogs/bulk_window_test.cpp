// "Mehrere Produkte ändern..." through the real windows: a price change of one
// category with its preview and its undo, a VAT change, Cancel, and the
// window used with the keyboard alone.

#include "products_fixture.h"

#include "dialogs/bulk_window.h"
#include "line_helpers.h"
#include "platform/widget_text.h"
#include "tabs/list_undo.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QRadioButton>
#include <QTreeWidget>

namespace korvana::test {
namespace {

// The order matters: the tests choose categories by position, 0 for Kerzen and 1 for Seifen.
const std::string categories = "1|Kerzen\r\n2|Seifen\r\n";
// The four prices differ in form: euro sign behind, no sign, no number at all, and sign in front
// with a decimal point. The last VAT text holds its rate inside a longer text. \x80 is the euro
// sign in Windows-1252, the form of the records, while the window's texts are compared as Unicode.
const std::string products_dat = "5|Kerze|Rot|1|10 cm|4,50 \x80|19%\r\n"
                                 "6|Seife|Mild|2|100 g|3,00|7%\r\n"
                                 "7|Stab|Lang|1|20 cm|auf Anfrage|19%\r\n"
                                 "8|Docht|Dick|1|1 m|\x80 12.00|inkl. 19% MwSt.\r\n";

// A preview row: number, name, old and new value.
using row = std::vector<QString>;

// A test calls begin first, works in the dialog through with_window, and then checks the records,
// the unsaved mark and the undo history of the main window. main_key sends the shortcuts that are
// meant for the main window, not the dialog.
class bulk_window_test : public products_test {
protected:
    // Waits for the main window to be active, as focus and shortcuts depend on it. A failed ASSERT
    // in a helper leaves only the helper; the test itself goes on.
    void begin(const std::string& products = products_dat) {
        start_with(categories, products);
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    Tbulk_window& window() const { return *form->bulk_window; }

    // Opens the window with the button and runs `inside` in it; the window
    // is closed afterwards if it is still open.
    void with_window(const std::function<void(Tbulk_window&)>& inside) {
        // The handler has to stand before the click that opens the window, since it does its work
        // while the window is up.
        const next_modal modal([&](QWidget& shown) {
            // Another modal window, such as a message box, would end the handler here instead of
            // having `inside` run against the wrong one.
            ASSERT_EQ(&shown, form->bulk_window);
            shown.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&shown));
            inside(window());
        });
        QTest::mouseClick(form->button_products_bulk, Qt::LeftButton);
        // Had the click opened nothing, `inside` would never have run and its expectations would
        // be skipped without a failure.
        ASSERT_TRUE(modal.shown());
    }

    // The rows under the preview's group `group` ("Wird geändert (2)").
    static std::vector<row> rows_of(const Tbulk_window& w, const QString& group) {
        std::vector<row> rows;
        for (int g = 0; g < w.listview_bulk_preview->topLevelItemCount(); ++g) {
            const QTreeWidgetItem* item = w.listview_bulk_preview->topLevelItem(g);
            // The whole caption is compared, with its count. A wrong count therefore gives an
            // empty result and fails the comparison in the test.
            if (item->text(0) != group)
                continue;
            for (int i = 0; i < item->childCount(); ++i) {
                const QTreeWidgetItem* child = item->child(i);
                rows.push_back({child->text(0), child->text(1), child->text(2), child->text(3)});
            }
        }
        return rows;
    }
    static int groups_of(const Tbulk_window& w) {
        return w.listview_bulk_preview->topLevelItemCount();
    }

    void key(QWidget* to, Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(to, k, mods);
    }
    // Sends Ctrl with the key to the product list. After a dialog closes, the main window becomes
    // active again only through events, so the wait comes first.
    void main_key(Qt::Key k) {
        ASSERT_TRUE(wait_until([this] { return QApplication::activeWindow() == form.get(); }));
        products().setFocus();
        QTest::keyClick(&products(), k, Qt::ControlModifier);
    }
    bool marked() const { return form->unsaved.has(content::products); }
    std::string undo_caption_now() const {
        return undo_caption(form->product_history).toStdString();
    }
};

// The button sits in the free space of the button column, as wide as the
// column, and shows its whole caption.
TEST_F(bulk_window_test, the_button_lies_below_the_move_buttons) {
    begin();
    // geometry() counts from the parent widget, so these comparisons hold only while the buttons
    // share one parent.
    const QRect bulk = form->button_products_bulk->geometry();
    EXPECT_GT(bulk.top(), form->button_products_down->geometry().bottom());
    EXPECT_LT(bulk.bottom(), form->button_products_save->geometry().top());
    EXPECT_EQ(bulk.left(), form->button_products_edit->geometry().left());
    EXPECT_EQ(bulk.width(), form->button_products_edit->width());
    // The size hint is the width the caption needs; a column narrower than that would cut the text
    // off.
    EXPECT_LE(form->button_products_bulk->sizeHint().width(), bulk.width());
}

TEST_F(bulk_window_test, a_category_rises_by_ten_percent_to_99_in_one_undo_step) {
    begin();
    const std::vector<std::string> loaded = records();
    with_window([&](Tbulk_window& w) {
        EXPECT_EQ(w.windowTitle(), QString::fromUtf8("Korvana - Mehrere Produkte ändern"));
        EXPECT_FALSE(w.button_bulk_ok->isEnabled()); // nothing typed yet
        w.radio_bulk_category->click();
        w.combo_bulk_category->setCurrentIndex(0);
        type_into(w.edit_bulk_value, "10");
        w.combo_bulk_rounding->setCurrentIndex(3);
        EXPECT_EQ(w.combo_bulk_rounding->currentText(), QString::fromUtf8("auf ,99 endend"));
        // 4,50 plus 10 % is 4,95 and ends as 4,99; 12.00 becomes 13,20 and goes down to 12,99. The
        // euro sign keeps its side and its space, while the new number is written with a comma
        // even where the old one had a point.
        EXPECT_EQ(rows_of(w, "Wird geändert (2)"),
                  (std::vector<row>{{"5", "Kerze", "4,50 €", "4,99 €"},
                                    {"8", "Docht", "€ 12.00", "€ 12,99"}}));
        // Product 7 is in the chosen category but has no price to calculate with, so it is listed
        // with the reason. Product 6 belongs to another category and shows up in neither group.
        EXPECT_EQ(rows_of(w, "Nicht geändert (1)"),
                  (std::vector<row>{{"7", "Stab", "auf Anfrage",
                                     QString::fromUtf8("nicht geändert: Preis nicht lesbar")}}));
        EXPECT_EQ(w.label_bulk_summary->text(),
                  QString::fromUtf8("2 Produkte würden geändert. 1 Produkt bleibt, wie es ist."));
        // The preview follows every choice: another category, then back.
        w.combo_bulk_category->setCurrentIndex(1);
        // 3,00 plus 10 % is 3,30, which the rounding takes to 2,99: a raised price can end below
        // the old one.
        EXPECT_EQ(rows_of(w, "Wird geändert (1)"),
                  (std::vector<row>{{"6", "Seife", "3,00", "2,99"}}));
        w.combo_bulk_category->setCurrentIndex(0);
        w.button_bulk_ok->click();
    });
    // Only the price field of products 5 and 8 differs from the loaded records; the VAT text and
    // all other fields stay as they were.
    EXPECT_EQ(records(), (std::vector<std::string>{
                             "5|Kerze|Rot|1|10 cm|4,99 \x80|19%",
                             "6|Seife|Mild|2|100 g|3,00|7%",
                             "7|Stab|Lang|1|20 cm|auf Anfrage|19%",
                             "8|Docht|Dick|1|1 m|\x80 12,99|inkl. 19% MwSt.",
                         }));
    EXPECT_TRUE(marked());
    EXPECT_EQ(undo_caption_now(), "Rückgängig: Mehrere Produkte ändern: 2 Produkte");

    // A single Ctrl+Z takes back both products. The list then equals the loaded one, so the
    // unsaved mark has to go as well.
    main_key(Qt::Key_Z);
    EXPECT_EQ(records(), loaded);
    EXPECT_FALSE(marked());
    // The redo puts the change back, so that the save below has something to write.
    main_key(Qt::Key_Y);
    EXPECT_EQ(records()[3], "8|Docht|Dick|1|1 m|\x80 12,99|inkl. 19% MwSt.");
    save_products();
    EXPECT_NE(read_bytes(program.file("products.dat")).find("5|Kerze|Rot|1|10 cm|4,99 \x80|19%"),
              std::string::npos);
    EXPECT_FALSE(marked());
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(bulk_window_test, the_vat_text_is_replaced_as_typed_and_a_separator_refused) {
    begin();
    with_window([&](Tbulk_window& w) {
        w.radio_bulk_vat->click();
        type_into(w.edit_bulk_vat_from, "19%");
        // A | inside a field would split the record into one field more, so the window keeps OK
        // disabled, names the reason and shows no preview.
        type_into(w.edit_bulk_vat_to, "7|%");
        EXPECT_FALSE(w.button_bulk_ok->isEnabled());
        EXPECT_EQ(
            w.label_bulk_summary->text(),
            QString::fromUtf8("Das Zeichen | darf im Feld »Mehrwertsteuer« nicht vorkommen."));
        EXPECT_EQ(groups_of(w), 0);
        type_into(w.edit_bulk_vat_to, "7 %");
        // Only the typed part is replaced, so the words around 19% stay. The three are products 5,
        // 7 and 8: the unreadable price of 7 does not matter here, and 6 has 7% and no match.
        EXPECT_EQ(rows_of(w, "Wird geändert (3)").back(),
                  (row{"8", "Docht", "inkl. 19% MwSt.", "inkl. 7 % MwSt."}));
        w.button_bulk_ok->click();
    });
    EXPECT_EQ(records(), (std::vector<std::string>{
                             "5|Kerze|Rot|1|10 cm|4,50 \x80|7 %",
                             "6|Seife|Mild|2|100 g|3,00|7%",
                             "7|Stab|Lang|1|20 cm|auf Anfrage|7 %",
                             "8|Docht|Dick|1|1 m|\x80 12.00|inkl. 7 % MwSt.",
                         }));
    EXPECT_EQ(undo_caption_now(), "Rückgängig: Mehrere Produkte ändern: 3 Produkte");
}

// A product moved into a category that exists loses its warning mark, and
// gets it back with the undo.
TEST_F(bulk_window_test, a_new_category_follows_the_warning_marks) {
    // Category 9 is not among the loaded categories 1 and 2, which gives the product its warning
    // mark.
    begin("5|Kerze|Rot|9|10 cm|4,50|19%\r\n");
    ASSERT_FALSE(products().mark_of(0).isEmpty());
    with_window([&](Tbulk_window& w) {
        w.radio_bulk_new_category->click();
        w.combo_bulk_new_category->setCurrentIndex(1);
        // The old value is the bare number, as no category 9 has a name to show; the new one is
        // the text of the category list. The record itself gets only the number 2.
        EXPECT_EQ(rows_of(w, "Wird geändert (1)"),
                  (std::vector<row>{{"5", "Kerze", "9", to_qt(form->listbox_categories->get(1))}}));
        w.button_bulk_ok->click();
    });
    EXPECT_EQ(records()[0], "5|Kerze|Rot|2|10 cm|4,50|19%");
    EXPECT_TRUE(products().mark_of(0).isEmpty());
    EXPECT_FALSE(products().any_marks());
    // The undo has to bring back the mark along with the record, since category 9 is still
    // unknown.
    main_key(Qt::Key_Z);
    EXPECT_FALSE(products().mark_of(0).isEmpty());
}

TEST_F(bulk_window_test, cancel_and_escape_change_nothing) {
    begin();
    const std::vector<std::string> loaded = records();
    // Both rounds use the same main window, so the second would also show anything the first had
    // left behind.
    for (const bool escape : {false, true}) {
        with_window([&](Tbulk_window& w) {
            type_into(w.edit_bulk_value, "-5");
            // Proves that there was a change to throw away: three of the four products have a
            // readable price.
            EXPECT_EQ(rows_of(w, "Wird geändert (3)").size(), 3u);
            if (escape)
                key(w.edit_bulk_value, Qt::Key_Escape);
            else
                w.button_bulk_cancel->click();
            // Checked inside the handler, because with_window would close a window left open and
            // so hide a key or button that did nothing.
            EXPECT_FALSE(w.isVisible());
        });
        EXPECT_EQ(records(), loaded);
        EXPECT_FALSE(marked());
        // Not even an empty undo step may remain.
        EXPECT_EQ(form->product_history.next_undo(), nullptr);
    }
    EXPECT_TRUE(ui.boxes.empty());
}

// Opened from the list's context menu, chosen and confirmed with keys only;
// Tab visits the controls in reading order.
TEST_F(bulk_window_test, the_window_works_with_the_keyboard_alone) {
    begin();
    // with_window would open the window by a mouse click, so this test sets up its own handler and
    // opens the window from the menu further down.
    const next_modal modal([&](QWidget& shown) {
        shown.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&shown));
        Tbulk_window& w = window();
        // The focus settles after the window is active; slow builds see it later.
        EXPECT_TRUE(wait_until([&] { return QApplication::focusWidget() == w.edit_bulk_value; }));
        std::vector<QWidget*> order;
        // Starts from the value field; the sixth Tab has wrapped round to the first group of
        // option buttons.
        for (int i = 0; i < 6; ++i) {
            key(QApplication::focusWidget(), Qt::Key_Tab);
            order.push_back(QApplication::focusWidget());
        }
        // Disabled fields and OK (nothing typed yet) are passed over; of a
        // group of option buttons Tab visits one, the arrow keys the others.
        EXPECT_EQ(order, (std::vector<QWidget*>{w.combo_bulk_unit, w.combo_bulk_rounding,
                                                w.radio_bulk_vat, w.listview_bulk_preview,
                                                w.button_bulk_cancel, w.radio_bulk_all}));
        // Alt+K chooses the category option, which enables the category box; only then does the
        // next Tab stop there.
        key(QApplication::focusWidget(), Qt::Key_K, Qt::AltModifier);
        EXPECT_TRUE(wait_until([&] { return w.radio_bulk_category->isChecked(); }));
        key(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), w.combo_bulk_category);
        key(w.combo_bulk_category, Qt::Key_Down); // Seifen
        // Alt+P moves the focus to the price option, from where one Tab leads to the value field.
        key(QApplication::focusWidget(), Qt::Key_P, Qt::AltModifier);
        EXPECT_TRUE(wait_until([&] { return w.radio_bulk_price->isChecked(); }));
        key(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), w.edit_bulk_value);
        QTest::keyClicks(w.edit_bulk_value, "1");
        key(w.edit_bulk_value, Qt::Key_Tab);
        key(w.combo_bulk_unit, Qt::Key_Down); // EUR
        // 3,00 plus 1 euro is 4,00; the rounding was never touched and leaves the sum alone.
        EXPECT_EQ(rows_of(w, "Wird geändert (1)"),
                  (std::vector<row>{{"6", "Seife", "3,00", "4,00"}}));
        // Return in the unit box has to confirm the whole window, as no key press goes to the OK
        // button itself.
        key(w.combo_bulk_unit, Qt::Key_Return);
        EXPECT_FALSE(w.isVisible());
    });
    // The menu key's menu: down to the entry, Enter opens the window.
    const QString entry = QString::fromUtf8("Mehrere Produkte ändern...");
    // The keys come from a timer because a menu may run its own event loop inside sendEvent, which
    // would then not return before the menu is closed.
    QTimer keys;
    keys.setInterval(10);
    QObject::connect(&keys, &QTimer::timeout, [&] {
        // Null until the menu is up; the next tick, 10 ms later, tries again.
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        // Stopped before any key is sent: Return opens the dialog, and a timer still running would
        // go on firing while that is open.
        keys.stop();
        // Goes down at most ten times, so a menu without the entry ends in a failed test and not
        // in an endless loop.
        for (int i = 0; i < 10 && (!menu->activeAction() || menu->activeAction()->text() != entry);
             ++i)
            QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    keys.start();
    products().setFocus();
    // A Qt scroll area gets its context menu events through the viewport, so the event is sent
    // there and not to the list itself.
    QContextMenuEvent press(QContextMenuEvent::Keyboard, {}, products().mapToGlobal(QPoint()));
    QApplication::sendEvent(products().viewport(), &press);
    // The window may open only after sendEvent has returned, hence the wait instead of a single
    // check.
    ASSERT_TRUE(wait_until([&] { return modal.shown(); }));
    EXPECT_EQ(records()[1], "6|Seife|Mild|2|100 g|4,00|7%");
}

} // namespace
} // namespace korvana::test
