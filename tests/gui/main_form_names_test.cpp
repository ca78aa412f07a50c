// Every control of every window has a name a screen reader can announce, and
// every field is reachable through its label.
#include "main_form_fixture.h"

#include "dialogs/categorie_form.h"
#include "dialogs/product_form.h"
#include "dialogs/readin_window.h"
#include "dialogs/restore_window.h"
#include "secondary_windows.h"
#include "widgets/dialog_parts.h"
#include "widgets/list_box_view.h"
#include "widgets/list_find_field.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTabWidget>

#include <map>

namespace korvana::test {
namespace {

// Walks the controls of a window and demands a name for each button and field, and a label for
// each field the user can edit.
class control_names_test : public main_form_test {
protected:
    // Qt keeps the link on the label and offers no way from the field back to it, so the labels of
    // the window are searched.
    static bool has_buddy(QWidget* window, QWidget* field) {
        for (QLabel* label : window->findChildren<QLabel*>())
            if (label->buddy() == field)
                return true;
        return false;
    }

    static void expect_named(QWidget* window) {
        // findChildren() goes through all levels and also returns the inner parts of Qt's own
        // widgets, hence the filters below.
        for (QWidget* control : window->findChildren<QWidget*>()) {
            const bool field = qobject_cast<QLineEdit*>(control) ||
                               qobject_cast<QPlainTextEdit*>(control) ||
                               qobject_cast<QAbstractItemView*>(control);
            if (auto* button = qobject_cast<QAbstractButton*>(control)) {
                // A text or an accessible name will do, so a button showing just an icon passes
                // once it has the latter.
                EXPECT_FALSE(button->text().isEmpty() && button->accessibleName().isEmpty())
                    << window->windowTitle().toStdString() << ": a button without a name";
            }
            // Buttons have been checked by now and leave here with everything else that is not a
            // field.
            if (!field || control->objectName() == QLatin1String("qt_scrollarea_viewport"))
                continue;
            if (qobject_cast<list_find_field*>(control)) // reached by Ctrl+F, not by a label
                continue;
            SCOPED_TRACE(window->windowTitle().toStdString() + ": " +
                         control->metaObject()->className());
            // accessibleName() returns what was set on the control itself; a label as buddy does
            // not fill it in.
            EXPECT_FALSE(control->accessibleName().isEmpty());
            const auto* edit = qobject_cast<QLineEdit*>(control);
            // A read-only line without a label is let off, since nothing can be typed there. An
            // editable field without one fails.
            if (!(edit && edit->isReadOnly() && !has_buddy(window, control))) {
                EXPECT_TRUE(has_buddy(window, control)) << control->accessibleName().toStdString();
            }
        }
    }
};

TEST_F(control_names_test, every_window_names_its_controls) {
    start();
    // Has to come before the dialogs are used below, as it creates them.
    create_secondary_windows(ui, *form);
    expect_named(form.get());
    expect_named(form->product_form);
    expect_named(form->categorie_form);
    expect_named(form->readin_window);
    expect_named(form->restore_window);
}

// No two controls shown together share an Alt letter, and the labels' texts
// read the same with their letters marked.
class mnemonics_test : public main_form_test {
protected:
    // The Alt letters of the controls `window` shows, with who has each.
    static std::multimap<QString, std::string> letters(QWidget* window) {
        // A multimap, because a plain map would drop the second holder of a letter, the very case
        // looked for.
        std::multimap<QString, std::string> found;
        for (QWidget* control : window->findChildren<QWidget*>()) {
            // Asks whether the control would show if the window did. This works for dialogs that
            // are not open and leaves out the controls on other tabs, which may reuse a letter.
            if (!control->isVisibleTo(window))
                continue;
            QString text;
            // A label counts only with a buddy, as without one its letter has no field to lead to.
            if (auto* label = qobject_cast<QLabel*>(control)) {
                if (label->buddy())
                    text = label->text();
            } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
                text = button->text();
            }
            // "P&reis:" gives Alt+R. A text without a marked letter, or the empty text of other
            // controls, gives an empty sequence and is skipped.
            const QKeySequence key = QKeySequence::mnemonic(text);
            if (!key.isEmpty())
                found.emplace(key.toString(), text.toStdString());
        }
        return found;
    }

    static void expect_unique(QWidget* window, const std::string& where) {
        const auto found = letters(window);
        // Goes over entries and not over letters, so a shared letter is reported once for each
        // control that has it, with its text.
        for (auto it = found.begin(); it != found.end(); ++it)
            EXPECT_EQ(found.count(it->first), 1u)
                << where << ": " << it->first.toStdString() << " on " << it->second;
    }
};

TEST_F(mnemonics_test, no_two_controls_of_a_window_share_a_letter) {
    start();
    create_secondary_windows(ui, *form);
    for (int i = 0; i < form->pagecontrol->count(); ++i) {
        // Keeps handlers of the tab change from running while the pages are turned just to look at
        // them. It ends with each pass, so the signals are not blocked for good.
        const QSignalBlocker quiet(form->pagecontrol);
        form->pagecontrol->setCurrentIndex(i);
        expect_unique(form.get(), "main window, " + form->pagecontrol->tabText(i).toStdString());
    }
    expect_unique(form->product_form, "product dialog");
    expect_unique(form->categorie_form, "category dialog");
    expect_unique(form->readin_window, "file-selection window");
    EXPECT_EQ(form->label_categories_a->text(), "&Kategorien:");
    // The & that marks the letter must not show in the text the user reads, and the accessible
    // name below has neither it nor the colon.
    EXPECT_EQ(shown_text(*form->label_categories_a), "Kategorien:");
    EXPECT_EQ(form->listbox_categories->accessibleName(), "Kategorien");
    EXPECT_EQ(form->Label1->text(), "&mal");
    EXPECT_EQ(form->product_form->label_price->text(), "P&reis:");
}

TEST_F(mnemonics_test, the_options_tab_letters_reach_their_fields) {
    write_config(data_folder(), "60", "60");
    start();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    // Qt lets a label's letter work only while the label is visible, so the tab has to be current.
    click_tab(form->page_options);
    // M belongs to the label "&mal", which stands between the two sizes and leads to the height.
    const std::pair<Qt::Key, QWidget*> keys[] = {{Qt::Key_B, form->edit_options_size_width},
                                                 {Qt::Key_M, form->edit_options_size_height},
                                                 {Qt::Key_D, form->edit_directory}};
    for (const auto& [key, field] : keys) {
        // Sent to the field reached by the previous letter, so the letters have to work from
        // inside a text field too.
        QTest::keyClick(QApplication::focusWidget(), key, Qt::AltModifier);
        EXPECT_EQ(QApplication::focusWidget(), field) << field->accessibleName().toStdString();
    }
}

} // namespace
} // namespace korvana::test
