// The Categories tab through the real windows: the category dialog's create
// and edit actions with their checks, delete, up, down and save, with the
// record list and the list box kept index-aligned, and the products that use
// a deleted or renumbered category.

#include "main_form_fixture.h"
#include "message_helpers.h"
#include "modal.h"

#include "catalogue/records.h"
#include "dialogs/categorie_form.h"
#include "line_helpers.h"
#include "platform/widget_text.h"
#include "secondary_windows.h"
#include "source_paths.h"
#include "widgets/list_box_view.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace korvana::test {
namespace {

// The warning of empty fields, naming them in tab order.
std::string incomplete_warning(const std::string& missing) {
    // The caller passes the field labels already joined, as in "Kategorie-Nummer, Name", and the
    // function adds the fixed text before them.
    return "Sie haben nicht alle Werte korrekt angegeben\rBitte ausfüllen: " + missing;
}

// Pads expected list lines. The argument must not be negative, because the cast would turn it into
// a huge length.
std::string spaces(int n) {
    return std::string(static_cast<std::size_t>(n), ' ');
}

// Fixture for driving the tab as a user would. A test starts the program with a chosen
// categories.dat, acts through clicks, keys and the dialog, and then compares records, list lines,
// selection and button states in one call to expect_lists.
class categories_tab_test : public main_form_test {
protected:
    // The program with the given working copy, on the Kategorien tab.
    void start_with(const std::string& categories_dat) {
        // Folder and sizes must be valid here, because the click on the tab below runs the
        // tab-change check, which would otherwise lead back to the options.
        write_config(data_folder(), "60", "60");
        write_bytes(program.file("categories.dat"), categories_dat);
        start_program();
    }
    // Kept apart from start_with so that a test can start again on the files its own save has left
    // behind.
    void start_program() {
        start();
        // The secondary windows are made for an existing form, so start() has to come first.
        create_secondary_windows(ui, *form);
        click_tab(form->page_categories);
        // A failed ASSERT leaves just this helper; the calling test goes on with its next
        // statement.
        ASSERT_EQ(current_tab(), form->page_categories);
        ASSERT_TRUE(ui.boxes.empty());
    }

    // List and dialog are looked up through form at each call, so the helpers stay right after a
    // test has started the program again.
    list_box_view& list() const { return *form->listbox_categories; }
    Tcategorie_form& dialog() const { return *form->categorie_form; }

    void click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    void click_entry(int row) {
        // An item view gets its mouse events through the viewport, and visualRect gives positions
        // in viewport coordinates, so the click has to go there and not to the list widget itself.
        QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, entry_centre(row));
        ASSERT_EQ(list().selected(), row);
    }
    QPoint entry_centre(int row) const {
        return list().visualRect(list().model()->index(row, 0)).center();
    }

    // Clicks `opener`; once the dialog is shown, `inside` runs in it. A dialog
    // still open afterwards is closed with Escape. True when the dialog was
    // open after `inside`.
    bool with_dialog(const std::function<void()>& open, const std::function<void()>& inside) {
        bool stayed_open = false;
        // The handler must be in place before open() runs, because opening a modal dialog blocks
        // the caller until the dialog is closed; nothing after open() could act inside it.
        const next_modal modal([&](QWidget& window) {
            EXPECT_EQ(&window, &dialog());
            inside();
            // Read before Escape is sent, since the dialog is meant to be closed afterwards in
            // either case. An open dialog at this point means that the action was refused, or that
            // the steps did not close it.
            stayed_open = dialog().isVisible();
            if (stayed_open)
                QTest::keyClick(&dialog(), Qt::Key_Escape);
        });
        open();
        EXPECT_FALSE(dialog().isVisible());
        return stayed_open;
    }
    bool with_dialog(QPushButton* opener, const std::function<void()>& inside) {
        return with_dialog([&] { click(opener); }, inside);
    }

    // Replaces what the fields hold by typing, one key per character (also
    // for characters that have no key of their own).
    void type_fields(const std::string& number, const std::string& name) {
        for (auto [field, text] :
             {std::pair{dialog().edit_number, number}, {dialog().edit_name, name}}) {
            field->clear();
            // The text is taken as UTF-8 and walked in UTF-16 units, so the three bytes of an
            // arrow such as → become a single key press.
            for (const QChar c : QString::fromStdString(text)) {
                // A line edit inserts the text carried by the key event, so the key code can stay
                // unknown. The event goes straight to the field and does not move the focus, which
                // lets tests check where the dialog itself puts it.
                QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
                QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
                QApplication::sendEvent(field, &press);
                QApplication::sendEvent(field, &release);
            }
        }
    }

    // Create or edit through the dialog with the typed fields and its action button.
    bool create(const std::string& number, const std::string& name) {
        // False means that the dialog accepted the entry and closed itself; true means that it was
        // still open and had to be closed with Escape. The same holds for edit below.
        return with_dialog(form->button_categories_new, [&] {
            type_fields(number, name);
            click(dialog().button_new);
        });
    }
    // An entry must be selected first, because the edit button is disabled without a selection.
    bool edit(const std::string& number, const std::string& name) {
        return with_dialog(form->button_categories_edit, [&] {
            type_fields(number, name);
            click(dialog().button_edit);
        });
    }

    // Both lists hold the expected entries, index for index, and the four
    // selection buttons are enabled exactly while an entry is selected.
    void expect_lists(const std::vector<std::string>& records,
                      const std::vector<std::string>& list_lines, int selected) {
        // Records are compared in their stored form, with "|" between number and name, and list
        // lines in their padded form. A selection of -1 stands for none and requires all four
        // buttons to be disabled.
        EXPECT_EQ(lines_of(form->category_lines), records);
        EXPECT_EQ(list().entries(), list_lines);
        EXPECT_EQ(form->category_lines.count(), list().count());
        EXPECT_EQ(list().selected(), selected);
        for (QPushButton* button : {form->button_categories_edit, form->button_categories_delete,
                                    form->button_categories_up, form->button_categories_down})
            EXPECT_EQ(button->isEnabled(), selected >= 0) << button->text().toStdString();
    }
};

const std::string five = "1|A\r\n2|B\r\n3|C\r\n4|D\r\n5|E\r\n";
const std::vector<std::string> five_records = {"1|A", "2|B", "3|C", "4|D", "5|E"};
// Works for numbers of one character only: it takes that character, skips the "|" and pads to nine
// columns. "3|C" becomes "3", eight blanks and "C".
std::vector<std::string> startup_lines(const std::vector<std::string>& records) {
    std::vector<std::string> lines;
    for (const std::string& r : records)
        lines.push_back(r.substr(0, 1) + spaces(8) + r.substr(2));
    return lines;
}

TEST_F(categories_tab_test, create_appends_the_typed_category_and_selects_it) {
    start_with("1|Kerzen\r\n2|Seifen\r\n");
    // An entry is selected beforehand to show that creating ignores it: the fields still open
    // empty, and the new entry goes to the end.
    click_entry(1);
    bool shown_for_create = false;
    EXPECT_FALSE(with_dialog(form->button_categories_new, [&] {
        // The dialog's state is gathered while it is open and judged later, since closing it
        // changes which buttons are hidden.
        shown_for_create = dialog().windowTitle() == "Korvana - Kategorie erstellen" &&
                           dialog().button_edit->isHidden() && !dialog().button_new->isHidden() &&
                           dialog().edit_number->text().isEmpty() &&
                           dialog().edit_name->text().isEmpty() &&
                           dialog().focusWidget() == dialog().edit_number;
        type_fields("7", "Hosen");
        click(dialog().button_new);
    }));
    EXPECT_TRUE(shown_for_create);
    // A completed action hides its button again, whereas a cancelled opening leaves it visible
    // until the next one.
    EXPECT_TRUE(dialog().button_new->isHidden());
    expect_lists(
        {"1|Kerzen", "2|Seifen", "7|Hosen"},
        {"1" + spaces(8) + "Kerzen", "2" + spaces(8) + "Seifen", "7" + spaces(8) + "Hosen"}, 2);
    EXPECT_TRUE(ui.boxes.empty());
}

// The fields are taken as typed: no trimming, any characters but "|", any
// length.
TEST_F(categories_tab_test, create_takes_the_fields_as_typed) {
    struct typed {
        std::string number, name, record, list_line;
    };
    // The number is padded to nine columns but keeps at least one blank: seven characters get two,
    // eight get one, and nine or ten still get one. Records hold ü as the single byte FC, and a
    // character outside the code page as a decimal reference, → being hexadecimal 2192 and so
    // 8594. The arrow's literal is split because "B" would otherwise be read as another
    // hexadecimal digit.
    const typed cases[] = {
        {"1234567", "Hosen", "1234567|Hosen", "1234567" + spaces(2) + "Hosen"},
        {"12345678", "Hosen", "12345678|Hosen", "12345678 Hosen"},
        {"123456789", "Hosen", "123456789|Hosen", "123456789 Hosen"}, // one space kept
        {"1234567890", "Hosen", "1234567890|Hosen", "1234567890 Hosen"},
        {"7", "  ", "7|  ", "7" + spaces(8) + "  "},
        {" 3 ", "Rock ", " 3 |Rock ", " 3 " + spaces(6) + "Rock "},
        {"4", "Peter's Ecke", "4|Peter's Ecke", "4" + spaces(8) + "Peter's Ecke"},
        {"5", "Grün & Weiß", "5|Gr\xfcn & Wei\xdf", "5" + spaces(8) + "Gr\xfcn & Wei\xdf"},
        {"6",
         "A\xe2\x86\x92"
         "B",
         "6|A&#8594;B", "6" + spaces(8) + "A&#8594;B"},
    };
    start_with("");
    std::vector<std::string> records, lines;
    for (const typed& c : cases) {
        SCOPED_TRACE(c.record);
        // The cases pile up in one list, so each also shows that the earlier entries stay as they
        // were. The newest is selected, at index 0 after the first case.
        EXPECT_FALSE(create(c.number, c.name));
        records.push_back(c.record);
        lines.push_back(c.list_line);
        expect_lists(records, lines, static_cast<int>(records.size()) - 1);
    }
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(categories_tab_test, an_empty_number_or_name_warns_and_keeps_the_dialog_open) {
    start_with("1|Kerzen\r\n");
    click_entry(0);
    // A number of only blanks is none; the focus goes to the first field named.
    const struct {
        std::string number, name, missing;
        QLineEdit* Tcategorie_form::*first;
    } incomplete[] = {{"", "Hosen", "Kategorie-Nummer", &Tcategorie_form::edit_number},
                      {"   ", "Hosen", "Kategorie-Nummer", &Tcategorie_form::edit_number},
                      {"7", "", "Name", &Tcategorie_form::edit_name},
                      {" ", "", "Kategorie-Nummer, Name", &Tcategorie_form::edit_number}};
    for (QPushButton* opener : {form->button_categories_new, form->button_categories_edit}) {
        for (const auto& [number, name, missing, first] : incomplete) {
            SCOPED_TRACE(opener->text().toStdString() + " '" + number + "' '" + name + "'");
            ui.clear_boxes();
            QWidget* focused = nullptr;
            // The copies in the capture list are needed because structured bindings cannot
            // portably be captured by reference in a lambda.
            EXPECT_TRUE(with_dialog(opener, [&, number = number, name = name] {
                type_fields(number, name);
                QTest::keyClick(dialog().edit_name, Qt::Key_Return); // the visible action
                // The focus is read inside the handler, while the warning's effect is still
                // visible; with_dialog closes the dialog right after it.
                focused = dialog().focusWidget();
            }));
            EXPECT_EQ(focused, dialog().*first);
            EXPECT_EQ(ui.warnings(), std::vector<std::string>{incomplete_warning(missing)});
            expect_lists({"1|Kerzen"}, {"1" + spaces(8) + "Kerzen"}, 0);
        }
    }
    // After the warning the same opening still completes.
    EXPECT_FALSE(with_dialog(form->button_categories_new, [&] {
        // The first click warns and leaves the dialog open, the second completes. Both happen
        // within one opening, so a refusal must not use up the dialog's pending action.
        type_fields("", "Hosen");
        click(dialog().button_new);
        type_fields("7", "Hosen");
        click(dialog().button_new);
    }));
    expect_lists({"1|Kerzen", "7|Hosen"}, {"1" + spaces(8) + "Kerzen", "7" + spaces(8) + "Hosen"},
                 1);
}

TEST_F(categories_tab_test, edit_replaces_the_entry_in_place_and_keeps_the_selection) {
    start_with(five);
    click_entry(3);
    std::string number, name;
    bool shown_for_edit = false;
    EXPECT_FALSE(with_dialog(form->button_categories_edit, [&] {
        // The fields are read before type_fields clears them, so they show what the dialog was
        // filled with from the selected record.
        number = dialog().edit_number->text().toStdString();
        name = dialog().edit_name->text().toStdString();
        shown_for_edit = dialog().windowTitle() == "Korvana - Kategorie editieren" &&
                         !dialog().button_edit->isHidden() && dialog().button_new->isHidden();
        type_fields("123456789", "Jacken");
        // Enter on the keypad, in the number field, triggers the same action as the visible
        // button, as Return does in the name field elsewhere.
        QTest::keyClick(dialog().edit_number, Qt::Key_Enter);
    }));
    EXPECT_EQ(number, "4");
    EXPECT_EQ(name, "D");
    EXPECT_TRUE(shown_for_edit);
    EXPECT_TRUE(dialog().button_edit->isHidden());
    std::vector<std::string> records = five_records, lines = startup_lines(five_records);
    records[3] = "123456789|Jacken";
    lines[3] = "123456789 Jacken";
    expect_lists(records, lines, 3);
    EXPECT_TRUE(ui.boxes.empty());
}

// A record line splits at its last "|"; a line without one is all name.
TEST_F(categories_tab_test, edit_opens_with_the_split_record_line) {
    start_with("Hosen\r\n1|A|B\r\n2|\r\n");
    // Splitting at the last separator gives "1|A" and "B" for "1|A|B", and an empty name for "2|".
    const std::pair<std::string, std::string> split[] = {{"", "Hosen"}, {"1|A", "B"}, {"2", ""}};
    for (int i = 0; i < 3; ++i) {
        click_entry(i);
        std::pair<std::string, std::string> shown;
        // Nothing is confirmed here, so with_dialog ends each opening with Escape and the record
        // stays as it is for the next row.
        with_dialog(form->button_categories_edit, [&] {
            shown = {field_text(*dialog().edit_number), field_text(*dialog().edit_name)};
        });
        EXPECT_EQ(shown, split[i]);
    }
    // Unchanged, the line without "|" cannot be stored back: its number is empty.
    click_entry(0);
    EXPECT_TRUE(with_dialog(form->button_categories_edit,
                            [&] { QTest::keyClick(dialog().edit_name, Qt::Key_Return); }));
    EXPECT_EQ(ui.warnings(), std::vector<std::string>{incomplete_warning("Kategorie-Nummer")});
    // The padding counts the whole number part: none gives nine blanks, and the three characters
    // of "1|A" leave six.
    expect_lists({"Hosen", "1|A|B", "2|"},
                 {spaces(9) + "Hosen", "1|A" + spaces(6) + "B", "2" + spaces(8)}, 0);
}

TEST_F(categories_tab_test, closing_the_dialog_changes_nothing) {
    start_with(five);
    click_entry(2);
    // Escape, and the window's close button.
    const std::function<void()> closers[] = {
        [&] { QTest::keyClick(dialog().edit_name, Qt::Key_Escape); },
        [&] { dialog().close(); },
    };
    for (QPushButton* opener : {form->button_categories_edit, form->button_categories_new}) {
        for (const auto& close : closers) {
            with_dialog(opener, [&] {
                // These values would be accepted if the action ran, so unchanged lists show that
                // closing does not store them.
                type_fields("9", "Neu");
                close();
            });
            expect_lists(five_records, startup_lines(five_records), 2);
        }
    }
    // The closed opening's button stays visible; the next opening hides it.
    EXPECT_FALSE(dialog().button_new->isHidden());
    bool one_button = false;
    with_dialog(form->button_categories_edit, [&] {
        one_button = dialog().button_new->isHidden() && !dialog().button_edit->isHidden();
    });
    EXPECT_TRUE(one_button);
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(categories_tab_test, double_click_opens_the_entry_for_editing) {
    start_with(five);
    std::string name;
    EXPECT_FALSE(with_dialog(
        [&] {
            // A widget's double click comes after the press and release of the first click.
            QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, entry_centre(1));
            QTest::mouseDClick(list().viewport(), Qt::LeftButton, {}, entry_centre(1));
        },
        [&] {
            name = field_text(*dialog().edit_name);
            // The entry keeps its number 2. An entry's own number does not count as taken, so the
            // edit is accepted.
            type_fields("2", "Bx");
            click(dialog().button_edit);
        }));
    EXPECT_EQ(name, "B");
    std::vector<std::string> records = five_records, lines = startup_lines(five_records);
    records[1] = "2|Bx";
    lines[1] = "2" + spaces(8) + "Bx";
    expect_lists(records, lines, 1);
}

// The entry that took the deleted one's place is selected, else the last
// one; the focus stays in the list, whether the button or the Delete key
// deleted.
TEST_F(categories_tab_test, delete_removes_the_entry_and_selects_the_one_in_its_place) {
    start_with(five);
    // Each step works on the list the previous one has left, so row is an index into that shorter
    // list.
    struct step {
        int row;
        bool key;
        std::vector<std::string> left;
        int selected;
    };
    // In the third step row 2 of three entries is deleted. No entry moves into its place, so the
    // selection falls back to index 1. After the only entry is gone it becomes -1, which also
    // disables the buttons.
    const step steps[] = {
        {3, false, {"1|A", "2|B", "3|C", "5|E"}, 3}, // a middle entry
        {0, true, {"2|B", "3|C", "5|E"}, 0},         // the first
        {2, false, {"2|B", "3|C"}, 1},               // the last
        {1, true, {"2|B"}, 0},
        {0, false, {}, -1}, // the only one
    };
    for (const step& s : steps) {
        SCOPED_TRACE(s.row);
        click_entry(s.row);
        if (s.key)
            QTest::keyClick(&list(), Qt::Key_Delete);
        else
            click(form->button_categories_delete);
        expect_lists(s.left, startup_lines(s.left), s.selected);
        // Clicking the delete button could leave the focus on it. Having it back in the list lets
        // the next Delete key act at once.
        EXPECT_EQ(form->focusWidget(), &list());
    }
    QTest::keyClick(&list(), Qt::Key_Delete); // nothing left: nothing happens
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(categories_tab_test, up_and_down_swap_with_the_neighbour_and_follow_it) {
    struct move {
        int row;
        // The table is built before the first start_with, when there may be no form to take a
        // button from, so it names the button as a member and not as an object.
        QPushButton* Tmain_form::*button;
        std::vector<std::string> after;
        int selected;
    };
    const move moves[] = {
        {3, &Tmain_form::button_categories_up, {"1|A", "2|B", "4|D", "3|C", "5|E"}, 2},
        {3, &Tmain_form::button_categories_down, {"1|A", "2|B", "3|C", "5|E", "4|D"}, 4},
        {0, &Tmain_form::button_categories_up, five_records, 0},   // the first: no change
        {4, &Tmain_form::button_categories_down, five_records, 4}, // the last: no change
        {0, &Tmain_form::button_categories_down, {"2|B", "1|A", "3|C", "4|D", "5|E"}, 1},
        {4, &Tmain_form::button_categories_up, {"1|A", "2|B", "3|C", "5|E", "4|D"}, 3},
    };
    for (const move& m : moves) {
        SCOPED_TRACE(m.row);
        // Each round starts again with the same five entries, so its row and expected order do not
        // depend on the moves before it.
        start_with(five);
        click_entry(m.row);
        // A smart pointer offers no ->* operator, hence the raw pointer from get().
        click(form.get()->*m.button);
        expect_lists(m.after, startup_lines(m.after), m.selected);
        EXPECT_TRUE(ui.boxes.empty());
    }
}

TEST_F(categories_tab_test, repeated_moves_carry_an_entry_through_the_list) {
    start_with(five);
    click_entry(0);
    // Four clicks carry the entry from index 0 to index 4; the other two meet the end of the list
    // and must change nothing. The way back up repeats this at the top.
    for (int i = 0; i < 6; ++i)
        click(form->button_categories_down);
    expect_lists({"2|B", "3|C", "4|D", "5|E", "1|A"},
                 startup_lines({"2|B", "3|C", "4|D", "5|E", "1|A"}), 4);
    for (int i = 0; i < 6; ++i)
        click(form->button_categories_up);
    expect_lists(five_records, startup_lines(five_records), 0);
}

TEST_F(categories_tab_test, save_writes_the_script_file_and_the_working_copy) {
    // The blank line between the two records is dropped on loading, so it is also missing from the
    // working copy written below.
    start_with("1|Kerzen\r\n\r\n2|Seifen & \xd6le\r\n");
    click_entry(1);
    // The name holds an apostrophe and a backslash, characters with a meaning of their own in
    // script strings. The working copy keeps them plain, and the script file has to match its
    // reference byte for byte.
    create("3", "Peter's \\ Ecke");
    click(form->button_categories_save);
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(read_bytes(data_folder() + "categories.js"),
              read_bytes(test_data("shopfiles/categories_several.js")));
    EXPECT_EQ(read_bytes(program.file("categories.dat")),
              "1|Kerzen\r\n2|Seifen & \xd6le\r\n3|Peter's \\ Ecke\r\n");
    const std::vector<std::string> records = {"1|Kerzen", "2|Seifen & \xd6le", "3|Peter's \\ Ecke"};
    expect_lists(records,
                 {"1" + spaces(8) + "Kerzen", "2" + spaces(8) + "Seifen & \xd6le",
                  "3" + spaces(8) + "Peter's \\ Ecke"},
                 2);
}

// A character outside the code page is stored as its reference; the list and
// the dialog show the character, and an unchanged edit stores the same bytes.
TEST_F(categories_tab_test, a_stored_reference_is_shown_as_its_character) {
    const std::string record = "1|Kerzen &#10003; &#169;";
    start_with(record + "\r\n");
    const QModelIndex first = list().model()->index(0, 0);
    // The model's display text is compared here, not the stored bytes. &#169; stays a reference on
    // screen because its character exists in the code page: shown as ©, it would come back as a
    // single byte and change the record.
    EXPECT_EQ(list().model()->data(first, Qt::DisplayRole).toString(),
              QString::fromUtf8("1        Kerzen ✓ &#169;"));
    click_entry(0);
    QString shown;
    EXPECT_FALSE(with_dialog(form->button_categories_edit, [&] {
        shown = dialog().edit_name->text();
        QTest::keyClick(dialog().edit_name, Qt::Key_Return);
    }));
    EXPECT_EQ(shown, QString::fromUtf8("Kerzen ✓ &#169;"));
    // Confirming without a change turns the check mark back into &#10003;, so the record is the
    // same as before.
    EXPECT_EQ(form->category_lines.get(0), record);
    click(form->button_categories_save);
    EXPECT_EQ(read_bytes(program.file("categories.dat")), record + "\r\n");
}

TEST_F(categories_tab_test, save_keeps_the_replaced_files_in_a_backup_set) {
    write_known(data_folder() + "categories.js", "alt");
    start_with("1|Kerzen\r\n");
    create("2", "Seifen");
    click(form->button_categories_save);
    EXPECT_TRUE(ui.boxes.empty());
    ASSERT_EQ(backup_sets().size(), 1u);
    EXPECT_EQ(backed_up("data/categories.js"), "alt");
    // The set holds the working copy as it was before this save, so the category just created is
    // not in it.
    EXPECT_EQ(backed_up("Programm/categories.dat"), "1|Kerzen\r\n");
    // The log opens with the name of the content, lists the replaced files with the script file
    // first, and closes with a line of its own once both are done.
    EXPECT_EQ(backed_up("Sicherung.txt"),
              "Kategorien\r\nersetzt data/categories.js\r\nersetzt Programm/categories.dat\r\n"
              "fertig\r\n");
}

TEST_F(categories_tab_test, the_31st_save_removes_the_oldest_backup_set) {
    const std::string root = program.file("Sicherungen/");
    for (int day = 1; day <= 30; ++day) {
        // The day gets a leading zero below 10, so sorting the names also sorts the dates: day 7
        // gives 2025-01-07_12-00-00.
        const std::string set =
            root + "2025-01-" + (day < 10 ? "0" : "") + std::to_string(day) + "_12-00-00/";
        std::filesystem::create_directories(native_path(set));
        write_bytes(set + "Sicherung.txt", "Text\r\nersetzt agb.html\r\n");
    }
    write_known(data_folder() + "categories.js", "alt");
    start_with("1|Kerzen\r\n");
    click(form->button_categories_save);
    const std::vector<std::string> sets = backup_sets();
    // The save adds a set to the 30 prepared ones, and one is removed again, so the count is back
    // at 30 and the 2nd of January is now the oldest.
    ASSERT_EQ(sets.size(), 30u);
    EXPECT_EQ(sets.front(), "2025-01-02_12-00-00");
    EXPECT_EQ(backed_up("data/categories.js"), "alt");
}

TEST_F(categories_tab_test, save_of_an_empty_list_writes_the_empty_files) {
    start_with("1|Kerzen\r\n");
    click_entry(0);
    click(form->button_categories_delete);
    click(form->button_categories_save);
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(read_bytes(data_folder() + "categories.js"),
              read_bytes(test_data("shopfiles/categories_empty.js")));
    // Existence is asked for separately, so that the empty content compared next belongs to a file
    // that was really written.
    EXPECT_TRUE(std::filesystem::exists(native_path(program.file("categories.dat"))));
    EXPECT_EQ(read_bytes(program.file("categories.dat")), "");
}

// After a save and a restart the lines have their start-up form.
TEST_F(categories_tab_test, saved_categories_come_back_at_the_next_start) {
    start_with("");
    create("123456789", "Schuhe");
    create("1234567", "Hosen");
    // In a running program the numbers are padded to nine columns with at least one blank, which
    // gives one blank after nine characters and two after seven. The start-up form expected
    // further down has three after both.
    expect_lists({"123456789|Schuhe", "1234567|Hosen"}, {"123456789 Schuhe", "1234567  Hosen"}, 1);
    click(form->button_categories_save);
    // start_with would overwrite categories.dat, so the restart goes through start_program, which
    // reads the file just saved. Nothing is selected after a start.
    start_program();
    expect_lists({"123456789|Schuhe", "1234567|Hosen"}, {"123456789   Schuhe", "1234567   Hosen"},
                 -1);
}

TEST_F(categories_tab_test, save_into_an_unwritable_folder_shows_the_error_and_keeps_the_copy) {
    const std::string data = data_folder();
    for (const bool as_file : {false, true}) {
        SCOPED_TRACE(as_file ? "a file in the folder's place" : "a missing folder");
        ui.clear_boxes();
        // The previous round removed the folder, and without it and welcome.js the tab-change
        // check would not let the Categories tab open.
        std::filesystem::create_directories(native_path(data));
        write_bytes(data + "welcome.js", "");
        start_with("1|Kerzen\r\n");
        create("2", "Seifen");
        // The folder goes away after the tab is open, so that the save is the first step to miss
        // it.
        std::filesystem::remove_all(native_path(data));
        if (as_file)
            write_bytes(data.substr(0, data.size() - 1), "x");
        click(form->button_categories_save);
        EXPECT_EQ(first_lines(ui.errors()),
                  std::vector<std::string>{"Cannot create file " + data + "categories.js"});
        // The script file comes first, and its failure ends the save before the working copy is
        // touched. The new category therefore stays in the lists but not in the file.
        EXPECT_EQ(read_bytes(program.file("categories.dat")), "1|Kerzen\r\n");
        expect_lists({"1|Kerzen", "2|Seifen"},
                     {"1" + spaces(8) + "Kerzen", "2" + spaces(8) + "Seifen"}, 1);
        // Removes the plain file left by the second round, named without the final separator; a
        // folder could not be created in its place.
        std::filesystem::remove_all(native_path(data.substr(0, data.size() - 1)));
    }
}

TEST_F(categories_tab_test, a_number_another_category_has_is_refused_and_the_dialog_stays_open) {
    start_with("3|Kerzen\r\na|Seifen\r\n");
    const std::vector<std::string> records = {"3|Kerzen", "a|Seifen"};
    click_entry(0);
    const std::pair<QPushButton*, std::string> taken[] = {
        {form->button_categories_new, "3"},
        {form->button_categories_new, " 3"}, // blanks around a number do not count
        {form->button_categories_new, "a  "},
        {form->button_categories_edit, "a"}, // another entry's number
    };
    for (const auto& [opener, number] : taken) {
        SCOPED_TRACE("'" + number + "'");
        ui.clear_boxes();
        EXPECT_TRUE(with_dialog(opener, [&, number = number] {
            type_fields(number, "Neu");
            QTest::keyClick(dialog().edit_name, Qt::Key_Return);
        }));
        // The warning repeats the number as typed, blanks included, although the comparison
        // ignores them.
        EXPECT_EQ(ui.warnings(), std::vector<std::string>{"Die Kategorienummer " + number +
                                                          " ist schon vergeben."});
        expect_lists(records, startup_lines(records), 0);
    }
    // The edited entry's own number, and a number in another letter case, are free.
    ui.clear_boxes();
    // Compared without its blank, "3 " is still this entry's own number, but it is stored as
    // typed. With two characters it gets seven blanks in the list.
    EXPECT_FALSE(edit("3 ", "Lichter"));
    EXPECT_FALSE(create("A", "Honig"));
    EXPECT_TRUE(ui.boxes.empty());
    expect_lists(
        {"3 |Lichter", "a|Seifen", "A|Honig"},
        {"3 " + spaces(7) + "Lichter", "a" + spaces(8) + "Seifen", "A" + spaces(8) + "Honig"}, 2);
}

// The field separator would split the record line differently when it is
// read back; an empty field is still reported first.
TEST_F(categories_tab_test, a_field_separator_in_a_field_is_refused) {
    start_with("1|Kerzen\r\n");
    click_entry(0);
    // A name "A|B" under number 7 would give the record "7|A|B", which reads back as number "7|A"
    // and name "B". With a separator in both fields just the number field is named, so one warning
    // is shown at a time.
    const struct {
        std::string number, name, warning;
    } cases[] = {
        {"1|2", "Hosen", "Das Zeichen | darf im Feld »Kategorie-Nummer« nicht vorkommen."},
        {"7", "A|B", "Das Zeichen | darf im Feld »Name« nicht vorkommen."},
        {"|", "|", "Das Zeichen | darf im Feld »Kategorie-Nummer« nicht vorkommen."},
        {"", "A|B", incomplete_warning("Kategorie-Nummer")},
    };
    for (QPushButton* opener : {form->button_categories_new, form->button_categories_edit}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(opener->text().toStdString() + " " + c.number + " " + c.name);
            ui.clear_boxes();
            EXPECT_TRUE(with_dialog(opener, [&] {
                type_fields(c.number, c.name);
                QTest::keyClick(dialog().edit_name, Qt::Key_Return);
            }));
            EXPECT_EQ(ui.warnings(), std::vector<std::string>{c.warning});
            expect_lists({"1|Kerzen"}, {"1" + spaces(8) + "Kerzen"}, 0);
        }
    }
}

// Categories 4 and 5, used by three products and by one; "44" is another key.
const std::string used_categories = "4|R\xE4ucherwerk\r\n5|Kerzen\r\n6|Leer\r\n";
// The fourth field is the category's number. Key 44 belongs to no category in the list, and would
// be counted for category 4 if keys were compared by their beginning.
const std::vector<std::string> users = {"1|Stab|d|4|s|p|m", "2|Kegel|d|4|s|p|m", "3|Harz|d|4|s|p|m",
                                        "4|Docht|d|5|s|p|m", "5|Wachs|d|44|s|p|m"};

// Adds products that refer to the categories, for the questions asked when a category in use is
// deleted or renumbered. The two helpers tell which of the two contents has changes still to be
// saved.
class category_users_test : public categories_tab_test {
protected:
    void start_with_users() {
        // The products must be on disk before start_with, because it starts the program, which
        // loads them.
        write_bytes(program.file("products.dat"), join_lines(users));
        start_with(used_categories);
    }
    bool products_unsaved() const { return form->unsaved.has(content::products); }
    bool categories_unsaved() const { return form->unsaved.has(content::categories); }
};

TEST_F(category_users_test, deleting_a_used_category_asks_and_cancel_keeps_it) {
    start_with_users();
    click_entry(0);
    click(form->button_categories_delete);
    // No answer has been queued, and the question then counts as cancelled: the category, the
    // selection and the saved state remain as they were.
    EXPECT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].kind, shown_box::confirm);
    EXPECT_EQ(ui.boxes[0].text,
              "Zur Kategorie 4 (Räucherwerk) gehören 3 Produkte. Sie erscheinen danach im Shop in "
              "keiner Kategorie. Trotzdem löschen?");
    EXPECT_EQ(form->category_lines.count(), 3);
    EXPECT_EQ(list().selected(), 0);
    EXPECT_FALSE(categories_unsaved());

    // The Delete key asks the same.
    ui.clear_boxes();
    // One confirmation is queued for the single question that the Delete key brings up.
    ui.confirm_answers = {true};
    QTest::keyClick(&list(), Qt::Key_Delete);
    EXPECT_EQ(ui.boxes.size(), 1u);
    expect_lists({"5|Kerzen", "6|Leer"}, startup_lines({"5|Kerzen", "6|Leer"}), 0);
    EXPECT_EQ(lines_of(form->product_lines), users); // the products keep their key
    EXPECT_TRUE(categories_unsaved());
    EXPECT_FALSE(products_unsaved());
}

TEST_F(category_users_test, only_a_category_whose_products_would_be_left_in_none_asks) {
    start_with_users();
    ui.clear_boxes();
    click_entry(1);
    click(form->button_categories_delete); // Cancel
    // One product has its own singular wording, so both forms of the text are covered between this
    // test and the one before.
    EXPECT_EQ(ui.boxes.at(0).text,
              "Zur Kategorie 5 (Kerzen) gehört 1 Produkt. Es erscheint danach im Shop in keiner "
              "Kategorie. Trotzdem löschen?");
    ui.clear_boxes();
    click_entry(2); // no products
    click(form->button_categories_delete);
    EXPECT_TRUE(ui.boxes.empty());
    // This also confirms that the cancelled deletion above has left category 5 in place.
    EXPECT_EQ(lines_of(form->category_lines),
              (std::vector<std::string>{"4|R\xE4ucherwerk", "5|Kerzen"}));

    // Another category with the same key (from an older file) keeps the
    // products in a category.
    ui.clear_boxes();
    write_bytes(program.file("products.dat"), join_lines(users));
    // Both entries have number 4, so deleting the first still leaves products 1 to 3 in a
    // category, and no question is needed.
    start_with("4|R\xE4ucherwerk\r\n4|Zweite\r\n");
    click_entry(0);
    click(form->button_categories_delete);
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(lines_of(form->category_lines), std::vector<std::string>{"4|Zweite"});
}

TEST_F(category_users_test, a_new_number_takes_the_products_along_when_the_user_says_so) {
    for (const bool along : {true, false}) {
        SCOPED_TRACE(along ? "OK" : "Cancel");
        ui.clear_boxes();
        start_with_users();
        click_entry(0);
        // Set after the start and before the edit, because the question comes up while the edit is
        // carried out. Cancel refuses just the move of the products; the new number is stored in
        // both rounds.
        ui.confirm_answers = {along};
        EXPECT_FALSE(edit("10", "Räucherwerk"));
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(ui.boxes[0].kind, shown_box::confirm);
        EXPECT_EQ(ui.boxes[0].text, "Zur Kategorie 4 gehören 3 Produkte. Sollen sie mit zur "
                                    "neuen Nummer 10 wechseln?");
        // The main window has the keyboard focus again, where it was.
        EXPECT_TRUE(wait_until([this] {
            return QApplication::activeWindow() == form.get() &&
                   QApplication::focusWidget() == form->button_categories_edit;
        }));
        expect_lists({"10|R\xE4ucherwerk", "5|Kerzen", "6|Leer"},
                     {"10" + spaces(7) + "R\xE4ucherwerk", "5" + spaces(8) + "Kerzen",
                      "6" + spaces(8) + "Leer"},
                     0);
        // Products 1 to 3 change their fourth field from 4 to 10, while those with 5 and 44 keep
        // theirs.
        const std::vector<std::string> moved = {"1|Stab|d|10|s|p|m", "2|Kegel|d|10|s|p|m",
                                                "3|Harz|d|10|s|p|m", users[3], users[4]};
        const std::vector<std::string> expected = along ? moved : users;
        EXPECT_EQ(lines_of(form->product_lines), expected);
        EXPECT_TRUE(categories_unsaved());
        // The products count as changed just when they moved along; with Cancel their records are
        // untouched and need no save.
        EXPECT_EQ(products_unsaved(), along);
        // Products left behind are marked (besides the one of key 44); the
        // Products tab's list lines stay as they were.
        int marked = 0;
        // The comparison adds 0 or 1 per line. With OK the product of key 44 alone is marked; with
        // Cancel the three left on key 4 join it, which makes 4.
        for (int i = 0; i < form->listbox_products->count(); ++i)
            marked += !form->listbox_products->mark_of(i).isEmpty();
        EXPECT_EQ(marked, along ? 1 : 4);
        // The expected lines are built from the old records in both rounds, so a move to another
        // category must not alter what the Products tab lists.
        EXPECT_EQ(form->listbox_products->entries(), product_list_lines(line_list(users)));
    }
}

TEST_F(category_users_test, an_edit_that_keeps_the_key_asks_nothing) {
    start_with_users();
    click_entry(1);
    // Product 4 uses category 5, but its key stays valid when just the name changes.
    EXPECT_FALSE(edit("5", "Lichter")); // the name only
    click_entry(2);
    // Here the number does change, from 6 to 60, but no product refers to 6, so there is nothing
    // to ask about.
    EXPECT_FALSE(edit("60", "Leer")); // no products
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(lines_of(form->product_lines), users);
    EXPECT_FALSE(products_unsaved());
}

} // namespace
} // namespace korvana::test
