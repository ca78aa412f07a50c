// The import's file-selection window.

#include "dialogs/readin_window.h"
#include "fake_platform.h"
#include "modal.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

using namespace korvana;

namespace {

// The fixture gives each test a fresh window on a fake platform, so ticks changed in one test do
// not reach the next.
class readin_window : public ::testing::Test {
protected:
    // Must stay declared before window: members are constructed in declaration order, and window's
    // constructor is handed ui.
    test::fake_platform ui;
    Treadin_window window{ui};

    // Runs the window modally; `action` runs inside once it is shown and
    // should close it.
    int exec_with(const std::function<void()>& action) {
        // Built before exec(), which blocks in its own event loop until the window closes; the
        // lambda runs from inside that loop. The visibility check follows the action directly
        // because next_modal closes a window that is still open, which would hide an action that
        // failed to close it.
        const test::next_modal modal([&](QWidget&) {
            window.activateWindow();
            action();
            if (window.isVisible())
                ADD_FAILURE() << "the window stayed open";
        });
        return window.exec();
    }

    // The ticks in the order of window.checkboxes(), so an index here means the same box as in the
    // captions list below: 1 is Produkte, 3 is Edit, 9 is Widerruf.
    std::vector<bool> choice() const {
        std::vector<bool> checked;
        for (const QCheckBox* box : window.checkboxes())
            checked.push_back(box->isChecked());
        return checked;
    }
};

TEST_F(readin_window, has_the_designed_window_and_controls) {
    EXPECT_EQ(window.windowTitle(), "Dateien auswählen");
    EXPECT_EQ(window.size(), QSize(300, 350));
    EXPECT_EQ(window.pos(), QPoint(200, 200));
    // A window of fixed size has equal minimum and maximum sizes.
    EXPECT_NE(window.minimumSize(), window.maximumSize()); // resizable
    EXPECT_TRUE(window.isModal());

    const std::vector<std::pair<QLabel*, QString>> labels = {
        {window.label_a, "Dateien auswählen:"},
        {window.label_b, "welche neu ein-"},
        {window.label_c, "gelesen werden"},
        {window.label_d, "sollen:"},
    };
    for (const auto& [label, text] : labels) {
        EXPECT_EQ(label->text(), text);
        // alignment() combines horizontal and vertical flags, so the right-hand bit is tested
        // alone.
        EXPECT_TRUE(label->alignment() & Qt::AlignRight);
    }
    EXPECT_EQ(window.bevel_1->frameShape(), QFrame::VLine);

    const QStringList captions = {"Willkommen",    "Produkte",     "Kategorien",   "Edit",
                                  "AGB",           "Wir über uns", "Impressum",    "Kontaktinfos",
                                  "Versandkosten", "Widerruf",     "Produktbilder"};
    const auto boxes = window.checkboxes();
    const std::vector<QCheckBox*> named = {
        window.checkbox_welcome,   window.checkbox_products, window.checkbox_categories,
        window.checkbox_edit,      window.checkbox_agb,      window.checkbox_wir,
        window.checkbox_impressum, window.checkbox_kontakt,  window.checkbox_versand,
        window.checkbox_widerruf,  window.checkbox_pictures};
    // Comparing the pointers fixes both number and order of the boxes. It has to be an ASSERT,
    // since the loop below uses the box index on the 11 captions and a longer list would run past
    // their end.
    ASSERT_EQ(std::vector<QCheckBox*>(boxes.begin(), boxes.end()), named);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        EXPECT_EQ(boxes[i]->text(), captions[static_cast<int>(i)]);
        EXPECT_TRUE(boxes[i]->isChecked());
    }
    EXPECT_EQ(window.button_readin->text(), "Dateien einlesen");
    EXPECT_EQ(window.button_cancel->text(), "Abbrechen");
}

TEST_F(readin_window, shows_everything_in_one_column_at_design_size_and_when_enlarged) {
    for (const QSize size : {QSize(300, 350), QSize(500, 600)}) {
        window.resize(size);
        window.show();
        // The layout places the children while pending events are handled, so the geometry is read
        // after this.
        QApplication::processEvents();
        // Starts at (0, 0) and not at window.pos(), because a child's geometry() is relative to
        // its parent.
        const QRect client(QPoint(0, 0), window.size());
        const QWidget* above = window.label_a;
        for (QWidget* w : std::vector<QWidget*>{window.label_b, window.label_c, window.label_d}) {
            EXPECT_GT(w->y(), above->y());
            above = w;
        }
        const auto boxes = window.checkboxes();
        QWidget* previous = nullptr;
        for (QWidget* w : boxes) {
            EXPECT_TRUE(client.contains(w->geometry()));
            // A box narrower than its size hint would cut off its caption.
            EXPECT_GE(w->width(), w->sizeHint().width());
            EXPECT_GT(w->x(), window.bevel_1->x());
            if (previous) {
                EXPECT_EQ(w->x(), previous->x());
                // bottom() is y + height - 1: a box at y 100 that is 20 high ends at 119, so one
                // placed directly below it at 120 passes.
                EXPECT_GE(w->y(), previous->geometry().bottom());
            }
            previous = w;
        }
        EXPECT_TRUE(client.contains(window.button_readin->geometry()));
        EXPECT_GT(window.button_readin->y(), boxes.back()->geometry().bottom());
        EXPECT_GE(window.button_readin->width(), window.button_readin->sizeHint().width());
        // "Abbrechen" beside it, on its right.
        EXPECT_TRUE(client.contains(window.button_cancel->geometry()));
        EXPECT_EQ(window.button_cancel->y(), window.button_readin->y());
        EXPECT_GT(window.button_cancel->x(), window.button_readin->geometry().right());
        EXPECT_LT(window.label_a->geometry().right(), window.bevel_1->x());
        window.hide();
    }
}

TEST_F(readin_window, tab_order_runs_down_the_boxes_to_the_buttons) {
    window.show();
    window.activateWindow();
    // QApplication::focusWidget() is null while no window of the program is active, and the key
    // presses below are sent to it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.checkbox_welcome->setFocus(Qt::TabFocusReason);
    std::vector<QWidget*> chain{QApplication::focusWidget()};
    // The <= is deliberate: 11 boxes give 12 Tab presses, which with the starting box make 13
    // entries, the boxes and the two buttons.
    for (std::size_t i = 0; i <= window.checkboxes().size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        chain.push_back(QApplication::focusWidget());
    }
    const auto boxes = window.checkboxes();
    std::vector<QWidget*> expected(boxes.begin(), boxes.end());
    expected.push_back(window.button_readin);
    expected.push_back(window.button_cancel);
    EXPECT_EQ(chain, expected);
}

// The button and Enter give the ticks; "Abbrechen", Escape and the close box
// give nothing and leave the ticks as they were.
TEST_F(readin_window, chooses_by_its_button_or_enter_and_cancels_otherwise) {
    // Each case is a way to close the window and whether it counts as choosing. The lambdas run
    // inside the modal loop of choose().
    const struct {
        const char* way;
        std::function<void()> close;
        bool chosen;
    } cases[] = {
        {"button", [&] { QTest::mouseClick(window.button_readin, Qt::LeftButton); }, true},
        {"Enter",
         [&] {
             // The focus is put on a check box, so Enter has to work without the button being
             // focused.
             window.checkbox_agb->setFocus();
             QTest::keyClick(window.checkbox_agb, Qt::Key_Return);
         },
         true},
        {"Abbrechen", [&] { QTest::mouseClick(window.button_cancel, Qt::LeftButton); }, false},
        {"Escape", [&] { QTest::keyClick(&window, Qt::Key_Escape); }, false},
        {"close box", [&] { window.close(); }, false},
    };
    import_selection present{};
    // Every entry is set, so the cases differ in the way of closing and not in what is present.
    present.fill(true);
    for (const auto& c : cases) {
        std::optional<import_selection> chosen;
        const test::next_modal modal([&](QWidget&) {
            window.activateWindow();
            // Edit is toggled before each closing, so there is a change to keep or to take back.
            // The window is shared by the cases: Edit goes off with the button, on again with
            // Enter, and has to stay on through the three cancelling ways.
            window.checkbox_edit->click();
            c.close();
            if (window.isVisible())
                ADD_FAILURE() << "the window stayed open";
        });
        // Still the state before the click, although modal already exists: its lambda waits for
        // the event loop that choose() starts.
        const std::vector<bool> before = choice();
        chosen = window.choose(present);
        if (c.chosen) {
            // Ends the test on an empty result, which the dereference two lines down could not
            // take.
            ASSERT_TRUE(chosen.has_value()) << c.way;
            EXPECT_NE(choice(), before) << c.way;
            // Index 3 is checkbox_edit, the box just clicked.
            EXPECT_EQ((*chosen)[3], choice()[3]) << c.way;
        } else {
            EXPECT_FALSE(chosen.has_value()) << c.way;
            EXPECT_EQ(choice(), before) << c.way;
        }
    }
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(readin_window, keeps_the_users_choice_over_a_second_opening) {
    exec_with([&] {
        // One box is unticked by mouse and one by the space bar, so both ways of toggling are
        // covered.
        QTest::mouseClick(window.checkbox_products, Qt::LeftButton);
        window.checkbox_widerruf->setFocus();
        QTest::keyClick(window.checkbox_widerruf, Qt::Key_Space);
        QTest::mouseClick(window.button_readin, Qt::LeftButton);
    });
    // False at 1 and 9, the Produkte and Widerruf boxes.
    const std::vector<bool> expected = {true, false, true, true,  true, true,
                                        true, true,  true, false, true};
    EXPECT_EQ(choice(), expected);

    // Closed the other way, without a change: the choice is what it was.
    exec_with([&] {
        // Checked while the window is open, so a reset on showing is caught here and not mistaken
        // for an effect of Escape.
        EXPECT_EQ(choice(), expected);
        QTest::keyClick(&window, Qt::Key_Escape);
    });
    EXPECT_EQ(choice(), expected);
}

} // namespace
