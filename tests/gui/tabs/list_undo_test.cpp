// Undo and redo in the two list tabs through the real windows: every list
// operation undone and redone with both lists index-aligned and the
// selection buttons following, the unsaved mark, the waiting pictures, a
// renumbered category with its products, and the lists' context menu.

#include "products_fixture.h"

#include "dialogs/categorie_form.h"
#include "line_helpers.h"
#include "platform/widget_text.h"
#include "tabs/list_tab_ops.h"
#include "tabs/list_undo.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>

namespace korvana::test {
namespace {

// Products 5 and 7 belong to category 1 and product 6 to category 2, by the fourth field of each
// record. Category 3 has no products, so the tests can delete its row without touching the other
// list.
const std::string categories = "1|Kerzen\r\n2|Seifen\r\n3|Leer\r\n";
const std::string products_dat = "5|Kerze|Rot|1|10 cm|4,50|19\r\n"
                                 "6|Seife|Mild|2|100 g|3,00|7\r\n"
                                 "7|Stab|Lang|1|20 cm|1,00|19\r\n";

// Snapshot of the shown tab. An operation, its undo and its redo are judged by comparing whole
// snapshots, so a wrong selection or button state fails just like a wrong record. PrintTo is the
// hook googletest looks up to print both sides of a failed comparison.
struct tab_state {
    // `records` holds the stored records and `lines` the texts the list box shows; entry i of one
    // belongs to entry i of the other.
    std::vector<std::string> records, lines;
    int selected;
    // In the order edit, delete, up, down.
    std::vector<bool> buttons;
    friend bool operator==(const tab_state&, const tab_state&) = default;
    friend void PrintTo(const tab_state& s, std::ostream* out) {
        *out << ::testing::PrintToString(s.records) << " " << ::testing::PrintToString(s.lines)
             << " selected " << s.selected << " buttons " << ::testing::PrintToString(s.buttons);
    }
};

// The helpers act on whichever tab is shown: `on_categories` decides, `list` and `state` follow
// it, and `key`, `undo` and `redo` send their keys to that list. A test therefore switches tabs
// first and then uses the same calls for categories and products.
class list_undo_test : public products_test {
protected:
    // The window has to be active before a test starts, because the tests press keys and check the
    // focus. A failed ASSERT here keeps the test body from running.
    void SetUp() override {
        start_with(categories, products_dat);
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    // Every page other than the categories counts as the products tab, so `list` gives the product
    // list there.
    bool on_categories() const { return current_tab() == form->page_categories; }
    list_box_view& list() const {
        return on_categories() ? *form->listbox_categories : *form->listbox_products;
    }
    // The records come from the form's line store and the texts from the list box. They are read
    // separately, so a change that reached just one of them shows up in the comparison.
    tab_state state() const {
        const bool c = on_categories();
        // The button states start empty and are appended below in a fixed order, so two snapshots
        // of the same tab compare position by position.
        tab_state s{c ? lines_of(form->category_lines) : lines_of(form->product_lines),
                    lines_of(list().entries()),
                    list().selected(),
                    {}};
        for (QPushButton* b :
             c ? std::vector{form->button_categories_edit, form->button_categories_delete,
                             form->button_categories_up, form->button_categories_down}
               : std::vector{form->button_products_edit, form->button_products_delete,
                             form->button_products_up, form->button_products_down})
            s.buttons.push_back(b->isEnabled());
        return s;
    }
    // As the user presses it with the focus in the list; the main window has
    // its activation back once a dialog closed.
    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::ControlModifier) {
        // ASSERT_TRUE in a helper leaves just the helper: the calling test is marked as failed but
        // goes on, without the key press.
        ASSERT_TRUE(wait_until([this] { return QApplication::activeWindow() == form.get(); }));
        list().setFocus();
        QTest::keyClick(&list(), k, mods);
    }
    // Ctrl+Z, and Ctrl+Y below, since `key` adds Ctrl by default. Both go through the keyboard
    // instead of calling the history, so the shortcut and the choice of tab are tested too.
    void undo() { key(Qt::Key_Z); }
    void redo() { key(Qt::Key_Y); }

    void click(QPushButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
    // Opens the category dialog with `opener`, types both fields and confirms. The handler is set
    // up before the click because it has to be in place when the dialog appears.
    void category_dialog(QPushButton* opener, const char* number, const char* name) {
        Tcategorie_form& d = *form->categorie_form;
        const next_modal modal([&](QWidget&) {
            type_into(d.edit_number, number);
            type_into(d.edit_name, name);
            // The same dialog serves both openers, so the confirming button is chosen to match:
            // `button_new` after the new button, `button_edit` otherwise.
            click(opener == form->button_categories_new ? d.button_new : d.button_edit);
        });
        click(opener);
        ASSERT_TRUE(modal.shown());
    }
    // Like `category_dialog`, for products. An edit types the number and the name and leaves the
    // other fields as the dialog shows them; a new product gets the remaining fields through
    // `fill_dialog`.
    void product_dialog(QPushButton* opener, const char* number, const char* name) {
        ASSERT_TRUE(open_dialog(opener, [&] {
            type_into(dialog().edit_number, number);
            type_into(dialog().edit_name, name);
            if (opener == form->button_products_new)
                fill_dialog(number, name, "Text", 0, "S", "1,00", "7");
            click(opener == form->button_products_new ? dialog().button_new : dialog().button_edit);
            // Checked inside the handler, straight after the confirming click: the dialog has to
            // be closed by then.
            EXPECT_FALSE(dialog().isVisible());
        }));
    }

    // Right-clicks entry `row` (-1: an empty place, the selection unchanged),
    // then runs `inside` in the context menu.
    void with_menu(int row, const std::function<void(QMenu&)>& inside) {
        // Set from the timer's handler below and read after the event was delivered. Capturing the
        // locals by reference works because the timer is destroyed with them at the end of this
        // function.
        bool shown = false;
        QTimer timer;
        timer.setInterval(10);
        // The menu runs its own event loop while it is open, so the code after `sendEvent` cannot
        // reach it. The timer keeps firing in that loop and looks every 10 ms for an open popup;
        // until there is one it just tries again.
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            // Stopped before `inside` runs: should that process events itself, a further tick
            // would find the same menu and run `inside` a second time.
            timer.stop();
            shown = true;
            inside(*menu);
            // Triggering an action from code does not close the menu. Closing it here ends its
            // event loop, so that `sendEvent` can return.
            if (menu->isVisible())
                menu->close();
        });
        timer.start();
        // The empty place is 5 pixels in from the lower left corner. In a viewport 300 pixels
        // high, bottomLeft is (0, 299) and the point (5, 294), which is below the few entries
        // these tests use.
        const QPoint at = row < 0 ? list().viewport()->rect().bottomLeft() + QPoint(5, -5)
                                  : list().visualRect(list().model()->index(row, 0)).center();
        if (row >= 0)
            QTest::mouseClick(list().viewport(), Qt::RightButton, {}, at); // selects it
        // The event carries the point twice, relative to the viewport and on the screen.
        // `sendEvent` delivers it synchronously, so `shown` is final on the next line.
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, list().viewport()->mapToGlobal(at));
        QApplication::sendEvent(list().viewport(), &event);
        EXPECT_TRUE(shown);
    }
    // Separators are left out, so an index into the result counts real entries. On the products
    // tab undo is at 5 and redo at 6, whatever lines divide the menu.
    static std::vector<std::pair<QString, bool>> entries_of(const QMenu& menu) {
        std::vector<std::pair<QString, bool>> entries;
        for (QAction* a : menu.actions())
            if (!a->isSeparator())
                entries.emplace_back(a->text(), a->isEnabled());
        return entries;
    }
    // Compares the whole text, so an undo entry is found by its full caption including the step's
    // name; nullptr when no entry matches.
    static QAction* action(const QMenu& menu, const QString& text) {
        for (QAction* a : menu.actions())
            if (a->text() == text)
                return a;
        return nullptr;
    }
};

// One row of the table below: which tab to show, which entry to select first and what to do. The
// name also matters to the test, which recognises the creating cases by its ending.
struct operation_case {
    const char* name;
    bool categories;
    int row; // selected before, -1: none
    std::function<void()> run;
};

// Runs through the operations on one form without starting anew. Each case ends undone, so the
// next one finds the loaded records again and the row numbers in the table stay valid.
TEST_F(list_undo_test, each_operation_is_undone_and_redone_on_both_tabs) {
    // The rows are chosen so that each operation can act: the category deleted is the one without
    // products, up starts from row 1 or 2 and down from row 0 or 1 of three entries.
    const std::vector<operation_case> cases = {
        {"category create", true, -1,
         [this] { category_dialog(form->button_categories_new, "4", "Neu"); }},
        {"category edit", true, 1,
         [this] { category_dialog(form->button_categories_edit, "2", "Seifen fein"); }},
        {"category delete", true, 2, [this] { click(form->button_categories_delete); }},
        {"category up", true, 2, [this] { click(form->button_categories_up); }},
        {"category down", true, 0, [this] { click(form->button_categories_down); }},
        {"product create", false, 0,
         [this] { product_dialog(form->button_products_new, "8", "Neu"); }},
        {"product edit", false, 1,
         [this] { product_dialog(form->button_products_edit, "60", "Seife fein"); }},
        {"product delete", false, 0, [this] { click(form->button_products_delete); }},
        {"product up", false, 1, [this] { click(form->button_products_up); }},
        {"product down", false, 1, [this] { click(form->button_products_down); }},
    };
    for (const operation_case& c : cases) {
        SCOPED_TRACE(c.name);
        click_tab(c.categories ? form->page_categories : form->page_products);
        if (c.row >= 0)
            click_entry(list(), c.row);
        // Taken after the selecting click, so undo has to bring back this selection and its button
        // states as well as the records.
        const tab_state before = state();
        c.run();
        tab_state after = state();
        // Makes sure the operation did something; otherwise the undo and redo checks would pass on
        // an unchanged list.
        ASSERT_NE(after.records, before.records);
        // Adjusts the snapshot to what redo should give, whatever the create itself left selected.
        // From three categories a create makes four, so entry 3 is expected to be selected and the
        // four buttons enabled.
        if (c.row == -1 || std::string(c.name).ends_with("create")) {
            // A redone create selects the new entry.
            after.selected = static_cast<int>(after.records.size()) - 1;
            after.buttons.assign(4, true);
        }
        ASSERT_EQ(after.records.size(), after.lines.size());

        undo();
        EXPECT_EQ(state(), before);
        redo();
        EXPECT_EQ(state(), after);
        undo();
        // Ctrl+Shift+Z is the second key for redo and must lead to the same state as Ctrl+Y.
        key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(state(), after);
        undo(); // back to the start for the next case
    }
    EXPECT_TRUE(ui.boxes.empty());
    // With the last case undone as well, both lists are back at their loaded state, so nothing
    // counts as unsaved.
    EXPECT_FALSE(form->unsaved.any());
}

// An operation on many entries (entries replaced here and there, one
// appended) is one step; its undo and redo carry the warning marks along.
TEST_F(list_undo_test, an_operation_on_many_entries_is_one_step) {
    const tab_state before = state();
    const catalogue_list products = form->catalogue_of(content::products);
    // The exception has to pass through `record_entries_operation` to the caller, and the history
    // must stay without a step, or the next undo would revert something that never happened.
    EXPECT_ANY_THROW(record_entries_operation(
        products, form->product_history, "Mehrere Produkte \xE4ndern", {2, 0}, [&] {
            replace_selected({form->product_lines, *form->listbox_products}, "x",
                             "x"); // nothing selected: the index error
        }));
    EXPECT_EQ(state(), before); // the failure changed nothing, so no step
    EXPECT_EQ(form->product_history.next_undo(), nullptr);
    // Within the callback each record and its list text are written at the same index, which keeps
    // the two lists aligned. Entry 0 moves to the missing category 9, and the appended entry
    // shares number 6 with entry 1.
    record_entries_operation(products, form->product_history, "Mehrere Produkte \xE4ndern", {2, 0},
                             [&] {
                                 form->product_lines.put(0, "5|Kerze|Rot|9|10 cm|4,50|19");
                                 form->listbox_products->put(0, "5        Kerze");
                                 form->product_lines.put(2, "7|Stab|Kurz|1|20 cm|1,00|19");
                                 form->listbox_products->put(2, "7        Stab");
                                 form->product_lines.add("6|Neu|Neu|1|1|1,00|7");
                                 form->listbox_products->add("6        Neu");
                             });
    const tab_state after = state();
    ASSERT_EQ(after.records.size(), 4u);
    // 5 is in no category now, 6 is there twice.
    EXPECT_EQ(form->listbox_products->mark_of(0).toStdString(), "Die Kategorie 9 gibt es nicht.");
    // Entry 1 was not touched itself; it is marked because the appended entry has the same number.
    EXPECT_FALSE(form->listbox_products->mark_of(1).isEmpty());
    // The literal is split after \xBC because a hex escape takes in every hex digit that follows,
    // and the next letter, c, is one. The step's name was passed with \xE4 as a single byte, while
    // the caption read here is UTF-8 with two bytes for that letter.
    EXPECT_EQ(undo_caption(form->product_history).toStdString(),
              "R\xC3\xBC"
              "ckg\xC3\xA4ngig: Mehrere Produkte \xC3\xA4ndern");
    undo();
    EXPECT_EQ(state(), before);
    EXPECT_FALSE(form->listbox_products->any_marks());
    redo();
    // Compares the records alone, so this test says nothing about the selection after the redo.
    EXPECT_EQ(state().records, after.records);
    EXPECT_TRUE(form->listbox_products->any_marks());
}

// Works on a bare history, without the form. The caption tells apart an undo list that is empty
// because nothing is left to undo from one whose older steps were dropped to keep the budget.
TEST(list_undo_caption, says_when_the_budget_let_the_older_steps_go) {
    list_history history(1);
    history_step step;
    step.what = "Nach oben: 5 Kerze";
    step.own.push_back({0, {{"a", "a"}}, {{"b", "b"}}});
    history.push(step);
    // The single step is undone and nothing was dropped, so the plain caption remains.
    history.undo();
    EXPECT_EQ(undo_caption(history), QStringLiteral("Rückgängig"));
    history.redo();
    // The second push goes over the budget of 1 and the first step is dropped. The newest step is
    // kept all the same, so it can still be undone and is named in the caption.
    history.push(step);
    EXPECT_EQ(undo_caption(history), QStringLiteral("Rückgängig: Nach oben: 5 Kerze"));
    history.undo();
    EXPECT_EQ(undo_caption(history),
              QStringLiteral("Rückgängig: nichts mehr (ältere Schritte sind verworfen)"));
}

TEST_F(list_undo_test, each_tab_has_its_own_history_and_the_keys_act_on_the_shown_tab) {
    click_tab(form->page_categories);
    click_entry(list(), 2);
    click(form->button_categories_delete);
    click_tab(form->page_products);
    undo(); // nothing done on this tab
    EXPECT_EQ(form->category_lines.count(), 2);
    EXPECT_EQ(form->product_lines.count(), 3);
    click_tab(form->page_texts);
    // In the text field Ctrl+Z belongs to the field's own editing; the deleted category must stay
    // deleted, hence still 2.
    QTest::keyClick(form->memo_welcome, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(form->category_lines.count(), 2);
    click_tab(form->page_categories);
    undo();
    EXPECT_EQ(form->category_lines.count(), 3);
}

// The mark depends on whether the list equals the saved state, not on whether steps exist. Undo
// can therefore clear it, and can also set it by going back past a save.
TEST_F(list_undo_test, the_unsaved_mark_follows_undo_to_the_saved_state) {
    const auto marked = [this] { return form->unsaved.has(content::products); };
    select_product(0);
    click(form->button_products_delete);
    EXPECT_TRUE(marked());
    undo();
    EXPECT_FALSE(marked()); // as loaded
    redo();
    // From here on the list of two products is the saved state, and the loaded list of three
    // counts as changed.
    save_products();
    EXPECT_FALSE(marked());
    select_product(0);
    click(form->button_products_down);
    EXPECT_TRUE(marked());
    undo();
    EXPECT_FALSE(marked()); // as saved
    // This undoes the delete made before the save: three products are shown while two are saved.
    // The redo below returns to the saved two and clears the mark.
    undo();
    EXPECT_TRUE(marked()); // before the save
    EXPECT_EQ(form->product_lines.count(), 3);
    redo();
    EXPECT_FALSE(marked());
    EXPECT_TRUE(ui.boxes.empty());
}

// Covers a picture that was never saved and one already in the picture folder. Deleting product 8
// drops its waiting picture, while deleting 5 marks the stored one as withdrawn and leaves the
// file alone until a save.
TEST_F(list_undo_test, an_undone_delete_brings_back_the_waiting_picture_and_the_stored_one) {
    const std::string stored = solid_jpeg(100, 80, 0, 0, 200);
    write_bytes(picture_path("5"), stored);
    temp_folder photos;
    const std::string photo = solid_jpeg(60, 60, 0, 255, 0);
    write_bytes(photos.file("foto.jpg"), photo);
    ASSERT_TRUE(open_dialog(form->button_products_new, [&] {
        fill_dialog("8", "Neu", "Text", 0, "S", "1,00", "7");
        // The answer for the file selection is queued before the click that asks for it.
        ui.picture_answers.push_back(photos.file("foto.jpg"));
        click(dialog().button_image);
        click(dialog().button_new);
    }));
    ASSERT_NE(form->product_pictures.waiting("8"), nullptr);
    // Copied now because `waiting` returns nullptr once the product is deleted. The saved file is
    // compared with these bytes and not with the chosen photo.
    const std::string fitted = form->product_pictures.waiting("8")->bytes;

    select_product(3);
    click(form->button_products_delete);
    select_product(0);
    click(form->button_products_delete);
    EXPECT_EQ(form->product_pictures.waiting("8"), nullptr);
    EXPECT_TRUE(form->product_pictures.withdrawn("5"));
    // Undo runs in reverse order, first product 5 and then product 8, which is why row 3 ends up
    // selected.
    undo();
    undo();
    ASSERT_NE(form->product_pictures.waiting("8"), nullptr);
    EXPECT_FALSE(form->product_pictures.withdrawn("5"));
    EXPECT_EQ(products().selected(), 3);

    save_products();
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(read_bytes(picture_path("8")), fitted);
    EXPECT_EQ(read_bytes(picture_path("5")), stored);
}

// A save moves a deleted or renumbered product's picture into its backup
// set; undo and redo bring it back from there, byte for byte.
TEST_F(list_undo_test, a_picture_a_save_moved_away_comes_back_with_undo_and_redo) {
    const std::string stored = solid_jpeg(100, 80, 200, 0, 0);
    write_bytes(picture_path("5"), stored);
    select_product(0);
    click(form->button_products_delete);
    save_products();
    ASSERT_FALSE(file_exists(picture_path("5")));

    undo();
    EXPECT_EQ(records().front(), "5|Kerze|Rot|1|10 cm|4,50|19");
    // The undo brings the picture back as a waiting one; the file itself returns with the next
    // save, so the products count as unsaved.
    ASSERT_NE(form->product_pictures.waiting("5"), nullptr);
    EXPECT_TRUE(form->unsaved.has(content::products));
    save_products();
    EXPECT_EQ(read_bytes(picture_path("5")), stored);

    // Renumbered to 9 and saved: undo brings 5 back with it and lets 9 go,
    // redo the other way round.
    select_product(0);
    product_dialog(form->button_products_edit, "9", "Kerze");
    save_products();
    // The folder is compared as a whole, so a file left behind under the old number would fail the
    // test too.
    EXPECT_EQ(picture_folder_files(), std::vector<std::string>{"9.jpg"});
    undo();
    save_products();
    EXPECT_EQ(picture_folder_files(), std::vector<std::string>{"5.jpg"});
    EXPECT_EQ(read_bytes(picture_path("5")), stored);
    redo();
    save_products();
    EXPECT_EQ(picture_folder_files(), std::vector<std::string>{"9.jpg"});
    EXPECT_EQ(read_bytes(picture_path("9")), stored);

    // Deleted and saved, then undone, redone and undone again with a save
    // after each; last the renumbering undone, its picture from an older set.
    select_product(0);
    click(form->button_products_delete);
    save_products();
    // true stands for an undo of the delete, after which 9.jpg is there, and false for a redo,
    // after which the folder is empty. Saving after each step makes the next one fetch the picture
    // from a backup set.
    for (const bool back : {true, false, true}) {
        back ? undo() : redo();
        save_products();
        EXPECT_EQ(picture_folder_files(),
                  back ? std::vector<std::string>{"9.jpg"} : std::vector<std::string>{});
    }
    EXPECT_EQ(read_bytes(picture_path("9")), stored);
    // The loop ended with the delete undone, so this undo reaches the step before it, the change
    // from 5 to 9.
    undo();
    save_products();
    EXPECT_EQ(picture_folder_files(), std::vector<std::string>{"5.jpg"});
    EXPECT_EQ(read_bytes(picture_path("5")), stored);
    EXPECT_TRUE(ui.boxes.empty());
}

// An edit that gave a product a new picture, saved: its undo puts the old
// picture back too, not only the old record.
TEST_F(list_undo_test, an_undone_picture_change_brings_back_the_old_picture) {
    const std::string stored = solid_jpeg(100, 80, 200, 0, 0);
    write_bytes(picture_path("5"), stored);
    temp_folder photos;
    write_bytes(photos.file("neu.jpg"), solid_jpeg(60, 60, 0, 255, 0));
    select_product(0);
    ASSERT_TRUE(open_dialog(form->button_products_edit, [&] {
        ui.picture_answers.push_back(photos.file("neu.jpg"));
        click(dialog().button_image);
        click(dialog().button_edit);
    }));
    save_products();
    // Read back from the file after the save, since these bytes are what the redo has to restore
    // at the end.
    const std::string fitted = read_bytes(picture_path("5"));
    ASSERT_NE(fitted, stored);
    // The published picture stays in the history by reference only.
    EXPECT_EQ(form->product_history.picture_bytes(), 0u);

    // Undone and redone before a save: the file holds the picture, nothing
    // waits.
    undo();
    ASSERT_NE(form->product_pictures.waiting("5"), nullptr);
    redo();
    // The redo wants the picture the file already holds, so the old one that waited after the undo
    // is dropped and the stored file must not be withdrawn.
    EXPECT_EQ(form->product_pictures.waiting("5"), nullptr);
    EXPECT_FALSE(form->product_pictures.withdrawn("5"));

    undo();
    save_products();
    EXPECT_EQ(read_bytes(picture_path("5")), stored);
    redo();
    save_products();
    EXPECT_EQ(read_bytes(picture_path("5")), fitted);
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(list_undo_test, a_picture_no_backup_set_holds_any_more_is_named) {
    write_bytes(picture_path("5"), solid_jpeg(100, 80, 200, 0, 0));
    // Product 6 is deleted first, so that the first undo below meets product 5, whose picture is
    // lost, and the second one product 6, which must give no warning.
    select_product(1); // 6 has no picture
    click(form->button_products_delete);
    select_product(0);
    click(form->button_products_delete);
    save_products();
    // The save has moved the picture of 5 into the backup folder; removing that folder takes away
    // the last copy.
    std::filesystem::remove_all(native_path(program.file("Sicherungen")));

    undo();
    EXPECT_EQ(ui.warnings(), std::vector<std::string>{
                                 "Das Bild von 5 ist in keiner Sicherung mehr; das Produkt kommt "
                                 "ohne Bild zurück."});
    // After the warning the focus is back in the list, so the user can go on with the keyboard.
    EXPECT_EQ(form->focusWidget(), &list());
    // Cleared so that the next check sees just what the second undo raises.
    ui.clear_boxes();
    undo(); // 6 never had one
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(form->product_lines.count(), 3);
    save_products();
    EXPECT_TRUE(picture_folder_files().empty());
}

TEST_F(list_undo_test, a_renumbered_category_and_its_products_are_undone_in_one_step) {
    click_tab(form->page_categories);
    click_entry(list(), 0);
    const tab_state before = state();
    const auto products_before = lines_of(form->product_lines);
    // Queues the yes to the question that renumbering a category with products raises; it must be
    // there before the dialog is confirmed.
    ui.confirm_answers = {true};
    category_dialog(form->button_categories_edit, "10", "Kerzen");
    const auto products_after = lines_of(form->product_lines);
    // The products of category 1, rows 0 and 2, now carry 10 in their fourth field. Row 1 belongs
    // to category 2 and is not part of the change.
    ASSERT_EQ(products_after[0], "5|Kerze|Rot|10|10 cm|4,50|19");
    ASSERT_EQ(products_after[2], "7|Stab|Lang|10|20 cm|1,00|19");

    undo();
    EXPECT_EQ(state(), before);
    EXPECT_EQ(lines_of(form->product_lines), products_before);
    EXPECT_FALSE(form->listbox_products->any_marks());
    redo();
    EXPECT_EQ(lines_of(form->product_lines), products_after);
    EXPECT_TRUE(form->unsaved.has(content::products));

    // A product deleted since: the renumber can no longer be undone safely.
    click_tab(form->page_products);
    select_product(0);
    click(form->button_products_delete);
    click_tab(form->page_categories);
    undo();
    // The undo is refused as a whole with one warning: the category keeps number 10, and the
    // product list stays as the delete left it, with product 6 first.
    ASSERT_EQ(ui.warnings().size(), 1u);
    EXPECT_EQ(form->category_lines.get(0), "10|Kerzen");
    EXPECT_EQ(form->product_lines.get(0), "6|Seife|Mild|2|100 g|3,00|7");
}

// Row 1 of three is the middle entry, so both moves are offered. Without a selection the four
// entries that need one are disabled, while changing several products and undo stay available.
TEST_F(list_undo_test, the_context_menu_offers_what_can_act) {
    using entries = std::vector<std::pair<QString, bool>>;
    // The Products tab's own entries, always there.
    const entries table{{"Produkte exportieren...", true},
                        {"Produkte aus Tabelle einlesen...", true}};
    // Takes its argument by value and appends the two table entries, which stand at the end of the
    // menu whatever else can act.
    const auto with_table = [&](entries e) {
        e.insert(e.end(), table.begin(), table.end());
        return e;
    };
    with_menu(1, [&](QMenu& menu) {
        EXPECT_EQ(entries_of(menu), with_table({{"Bearbeiten", true},
                                                {"Löschen", true},
                                                {"Nach oben", true},
                                                {"Nach unten", true},
                                                {"Mehrere Produkte ändern...", true},
                                                {"Rückgängig", false},
                                                {"Wiederholen", false}}));
        action(menu, "Löschen")->trigger();
    });
    EXPECT_EQ(form->product_lines.count(), 2);
    // Clears the selection, because the right click on an empty place leaves it as it is.
    products().select(-1);
    with_menu(-1, [&](QMenu& menu) {
        EXPECT_EQ(entries_of(menu), with_table({{"Bearbeiten", false},
                                                {"Löschen", false},
                                                {"Nach oben", false},
                                                {"Nach unten", false},
                                                {"Mehrere Produkte ändern...", true},
                                                {"Rückgängig: Löschen von 6 Seife", true},
                                                {"Wiederholen", false}}));
        action(menu, "Rückgängig: Löschen von 6 Seife")->trigger();
    });
    EXPECT_EQ(state().records, lines_of(form->product_lines));
    EXPECT_EQ(form->product_lines.count(), 3);
    // Undoing the delete selects the restored entry again, at its old place.
    EXPECT_EQ(products().selected(), 1);
    with_menu(1, [&](QMenu& menu) {
        EXPECT_EQ(entries_of(menu)[6],
                  (std::pair<QString, bool>{"Wiederholen: Löschen von 6 Seife", true}));
    });
    EXPECT_TRUE(ui.boxes.empty());
}

// A menu entry shows "&" as typed rather than as the mark of a shortcut key.
TEST_F(list_undo_test, a_menu_entry_keeps_an_ampersand) {
    product_dialog(form->button_products_new, "8", "Öle & Bäder");
    with_menu(-1, [&](QMenu& menu) {
        // Entry 5 is undo, counted without separators. Qt shows a doubled ampersand as a single
        // one, so the action's text must hold "&&" for the name to appear as it was typed.
        const QString undo = entries_of(menu)[5].first;
        EXPECT_TRUE(undo.endsWith(QString::fromUtf8("8 Öle && Bäder"))) << undo.toStdString();
    });
}

} // namespace
} // namespace korvana::test
