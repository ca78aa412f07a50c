// The category and product dialogs: their controls, keyboard and openings.

#include "dialogs/categorie_form.h"
#include "dialogs/product_form.h"
#include "fake_platform.h"
#include "modal.h"
#include "widgets/dialog_parts.h"
#include "widgets/list_box_view.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using namespace korvana;

namespace {

// Labels, buttons and group boxes each keep their caption in a different place, so the cast picks
// the right one. A control without a caption, such as a line edit, gives an empty string, and
// expect_laid_out then asks for no minimum width.
QString caption_of(const QWidget* w) {
    if (auto* label = qobject_cast<const QLabel*>(w))
        return shown_text(*label);
    if (auto* button = qobject_cast<const QAbstractButton*>(w))
        return button->text();
    if (auto* box = qobject_cast<const QGroupBox*>(w))
        return box->title();
    return {};
}

// Every control lies inside its parent, shows its whole caption and covers no
// other control; only the two action buttons share one place.
void expect_laid_out(const QWidget& container, const QWidget* shared_a, const QWidget* shared_b) {
    // Geometry is given in the parent's coordinates, so only direct children can be compared with
    // the container and with each other. Controls inside a group box need a call of their own.
    // Hidden children are found too, so the two action buttons are checked before either one
    // shows.
    const auto children = container.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (const QWidget* w : children) {
        SCOPED_TRACE(w->objectName().toStdString() + " " + caption_of(w).toStdString());
        // Touching the edge is allowed: in a container 292 wide, a control at x = 200 may be 92
        // wide, but not 93.
        EXPECT_TRUE(QRect(QPoint(0, 0), container.size()).contains(w->geometry()));
        const QString caption = caption_of(w);
        // Stays 0 for controls without a caption, which then pass the width check. Labels and
        // group boxes are measured by their text, the latter with 16 pixels to spare; buttons by
        // their size hint, which also counts the frame or the check mark beside the text.
        int needed = 0;
        if (qobject_cast<const QLabel*>(w))
            needed = w->fontMetrics().horizontalAdvance(caption);
        else if (qobject_cast<const QAbstractButton*>(w))
            needed = w->sizeHint().width();
        else if (qobject_cast<const QGroupBox*>(w))
            needed = w->fontMetrics().horizontalAdvance(caption) + 16;
        EXPECT_LE(needed, w->width());
        // Each pair is met twice, once from either side, so the exemption for the shared pair is
        // tested in both orders. With null for both shared controls nothing is exempt, because no
        // child is null.
        for (const QWidget* other : children) {
            const bool pair =
                (w == shared_a && other == shared_b) || (w == shared_b && other == shared_a);
            if (other != w && !pair) {
                EXPECT_FALSE(w->geometry().intersects(other->geometry()))
                    << caption_of(other).toStdString();
            }
        }
    }
}

// Focus and shortcuts depend on an active window, so tests that use them call this first. A failed
// assertion leaves only this helper, not the test that called it.
void show_active(QWidget& window) {
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

// Whether the keyboard focus comes to `widget` (a window on some platforms
// takes it only when its activation arrives).
bool focus_reaches(const QWidget* widget) {
    return test::wait_until([widget] { return QApplication::focusWidget() == widget; });
}

// The widgets that Tab reaches from `first`, `first` included, until it comes
// back to `first` (at most `limit` steps).
std::vector<QWidget*> tab_chain(QWidget* first, int limit = 30) {
    // The chain starts with the widget that really has the focus, not with `first` itself. If
    // `first` refuses the focus, the comparison with the expected order fails.
    first->setFocus(Qt::TabFocusReason);
    std::vector<QWidget*> chain{QApplication::focusWidget()};
    // The limit ends the walk when Tab gets stuck or circles without meeting `first` again; the
    // chain then holds up to limit + 1 entries and matches no expected order.
    for (int i = 0; i < limit; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // Checked before the push, so `first` is not listed a second time: number, name, button
        // and back to number gives three entries.
        if (QApplication::focusWidget() == first)
            break;
        chain.push_back(QApplication::focusWidget());
    }
    return chain;
}

// Runs the dialog modally; `action` runs inside once it is shown.
int exec_with(QDialog& dialog, const std::function<void()>& action) {
    // Has to stand before exec(), which does not return until the dialog closes. The action
    // therefore runs inside the dialog's own event loop and can check states that exist only while
    // it is open.
    const test::next_modal modal([&](QWidget&) {
        dialog.activateWindow();
        action();
    });
    return dialog.exec();
}

// The form is built from `ui`, so `ui` must be declared first: members are constructed in this
// order and destroyed in reverse. Each test gets a fresh pair, so nothing carries over from one
// test to the next.
class category_dialog : public ::testing::Test {
protected:
    test::fake_platform ui;
    Tcategorie_form form{ui};
};

// The same order matters here: the platform is constructed before the form that takes it, and
// destroyed after it.
class product_dialog : public ::testing::Test {
protected:
    test::fake_platform ui;
    Tproduct_form form{ui};
};

// Looks at the dialog before open_for has run: the title still ends in its placeholder and neither
// action button shows. Opening it in a mode is covered by the tests further down.
TEST_F(category_dialog, has_the_designed_window_and_controls) {
    EXPECT_EQ(form.windowTitle(), "Korvana - Kategorie xxx");
    EXPECT_EQ(form.size(), QSize(292, 141));
    // Equal minimum and maximum sizes mean that the user cannot resize the window.
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    EXPECT_EQ(form.pos(), QPoint(200, 200));
    EXPECT_TRUE(form.isModal());

    EXPECT_EQ(shown_text(*form.label_number), "Kategorie-Nummer:");
    EXPECT_EQ(shown_text(*form.label_name), "Name:");
    EXPECT_EQ(form.button_edit->text(), "Kategorie editieren");
    EXPECT_EQ(form.button_new->text(), "Kategorie erstellen");
    // The buddy is the field that takes the focus when the label's Alt key is pressed, so a wrong
    // one would send the user to another field.
    EXPECT_EQ(form.label_number->buddy(), form.edit_number);
    EXPECT_EQ(form.label_name->buddy(), form.edit_name);
    EXPECT_EQ(form.edit_number->accessibleName(), "Kategorie-Nummer");
    EXPECT_EQ(form.edit_name->accessibleName(), "Name");

    for (QLineEdit* field : {form.edit_number, form.edit_name}) {
        EXPECT_TRUE(field->text().isEmpty());
        // A QLineEdit cuts its text at 32767 characters unless told otherwise; the largest int
        // lifts that limit.
        EXPECT_EQ(field->maxLength(), std::numeric_limits<int>::max());
    }
    // isHidden() and not isVisible(): the form itself has not been shown, so isVisible() would be
    // false for all its controls and prove nothing.
    EXPECT_TRUE(form.button_edit->isHidden());
    EXPECT_TRUE(form.button_new->isHidden());
    EXPECT_EQ(form.button_edit->geometry(), form.button_new->geometry());
    expect_laid_out(form, form.button_edit, form.button_new);
}

TEST_F(product_dialog, has_the_designed_window_and_controls) {
    EXPECT_EQ(form.windowTitle(), "Korvana - Produkt xxx");
    EXPECT_EQ(form.size(), QSize(642, 416));
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    EXPECT_EQ(form.pos(), QPoint(200, 200));
    EXPECT_TRUE(form.isModal());

    // Entry i here belongs to text i in label_texts below. A new pair needs its text at the same
    // position, or the loop compares the wrong ones or reads past the end of the list.
    const std::vector<std::pair<QLabel*, QWidget*>> labelled = {
        {form.label_number, form.edit_number}, {form.label_name, form.edit_name},
        {form.label_descr, form.memo_descr},   {form.label_cat, form.listbox_cat},
        {form.label_size, form.edit_size},     {form.label_price, form.edit_price},
        {form.label_mwst, form.edit_mwst},     {form.label_image, form.button_image},
    };
    const QStringList label_texts = {"Produktnummer:", "Name:",  "Beschreibung:",   "Kategorie:",
                                     "Maß:",           "Preis:", "Mehrwertsteuer:", "Bild:"};
    for (std::size_t i = 0; i < labelled.size(); ++i) {
        const auto [label, field] = labelled[i];
        EXPECT_EQ(shown_text(*label), label_texts[static_cast<int>(i)]);
        EXPECT_EQ(label->buddy(), field);
        EXPECT_FALSE(field->accessibleName().isEmpty());
    }
    for (QLineEdit* field :
         {form.edit_number, form.edit_name, form.edit_size, form.edit_price, form.edit_mwst}) {
        EXPECT_TRUE(field->text().isEmpty());
        EXPECT_FALSE(field->isReadOnly());
        EXPECT_EQ(field->maxLength(), std::numeric_limits<int>::max());
    }
    EXPECT_TRUE(form.memo_descr->toPlainText().isEmpty());
    EXPECT_EQ(form.memo_descr->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(form.memo_descr->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(form.listbox_cat->count(), 0);
    // With no entries there is nothing to select, and -1 stands for no selection.
    EXPECT_EQ(form.listbox_cat->selected(), -1);

    EXPECT_EQ(form.button_image->text(), "Bild wählen...");
    EXPECT_TRUE(form.button_image->isEnabled());
    EXPECT_EQ(form.checkbox_image->text(), "Bild benutzen");
    EXPECT_TRUE(form.checkbox_image->isChecked());
    EXPECT_EQ(form.button_edit->text(), "Produkt editieren");
    EXPECT_EQ(form.button_new->text(), "Produkt erstellen");
    EXPECT_TRUE(form.button_edit->isHidden());
    EXPECT_TRUE(form.button_new->isHidden());
    EXPECT_EQ(form.button_edit->geometry(), form.button_new->geometry());

    EXPECT_EQ(form.image_box->title(), "Neu skaliertes Bild für den Shop");
    EXPECT_EQ(form.image->parentWidget(), form.image_box);
    EXPECT_EQ(form.image->size(), QSize(289, 257));
    EXPECT_TRUE(form.image->pixmap().isNull());
    EXPECT_EQ(form.edit_image->parentWidget(), form.image_box);
    EXPECT_TRUE(form.edit_image->isReadOnly());
    EXPECT_TRUE(form.edit_image->text().isEmpty());
    EXPECT_EQ(form.edit_image->maxLength(), std::numeric_limits<int>::max());
    // The read-only path field takes the dialog's button colour as its background, which sets it
    // apart from the fields that can be typed into.
    EXPECT_EQ(form.edit_image->palette().color(QPalette::Base),
              form.palette().color(QPalette::Button));
    EXPECT_FALSE(form.edit_image->accessibleName().isEmpty());
    EXPECT_FALSE(form.image->accessibleName().isEmpty());

    expect_laid_out(form, form.button_edit, form.button_new);
    // The picture and its path are children of the group box, so the call above did not reach
    // them. No two controls share a place in here.
    expect_laid_out(*form.image_box, nullptr, nullptr);
}

// The keys are sent to the field itself, so the empty text shows that the field refuses them and
// not that they went elsewhere.
TEST_F(product_dialog, read_only_picture_path_takes_no_typing) {
    show_active(form);
    form.edit_image->setFocus();
    QTest::keyClicks(form.edit_image, "abc");
    EXPECT_TRUE(form.edit_image->text().isEmpty());
}

TEST_F(product_dialog, picture_box_shows_natural_size_from_top_left_cut_off) {
    // Larger than the box: its top-left part shows, unscaled.
    QImage big(400, 300, QImage::Format_RGB32);
    big.fill(Qt::red);
    // Two marked pixels pin the picture down: the blue one at its origin, the green one at (288,
    // 256), the last pixel of a box of 289 x 257. Scaling or centring would move both, and the red
    // check at (100, 100) covers the area between.
    big.setPixel(0, 0, qRgb(0, 0, 255));
    big.setPixel(288, 256, qRgb(0, 255, 0));
    form.image->setPixmap(QPixmap::fromImage(big));
    QImage shown = form.image->grab().toImage();
    ASSERT_EQ(shown.size(), QSize(289, 257));
    EXPECT_EQ(shown.pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(shown.pixel(288, 256), qRgb(0, 255, 0));
    EXPECT_EQ(shown.pixel(100, 100), qRgb(255, 0, 0));

    // Smaller than the box: at the top-left corner, neither centred nor enlarged.
    QImage small(10, 10, QImage::Format_RGB32);
    small.fill(Qt::red);
    form.image->setPixmap(QPixmap::fromImage(small));
    shown = form.image->grab().toImage();
    EXPECT_EQ(shown.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(shown.pixel(9, 9), qRgb(255, 0, 0));
    // (10, 10) is the first pixel beyond the small picture, so red there would mean it was
    // enlarged. (144, 128) is the middle of the box, 289 / 2 and 257 / 2 rounded down, so red
    // there would mean it was centred.
    EXPECT_NE(shown.pixel(10, 10), qRgb(255, 0, 0));
    EXPECT_NE(shown.pixel(144, 128), qRgb(255, 0, 0));

    form.image->clear();
    EXPECT_TRUE(form.image->pixmap().isNull());
}

// The form stays on screen while the mode changes, so the second chain also shows that the button
// just hidden has left the tab order and the other one has taken its place.
TEST_F(category_dialog, tab_order_follows_the_table_and_skips_the_hidden_button) {
    form.open_for(dialog_mode::edit);
    show_active(form);
    EXPECT_EQ(tab_chain(form.edit_number),
              (std::vector<QWidget*>{form.edit_number, form.edit_name, form.button_edit}));
    form.open_for(dialog_mode::create);
    EXPECT_EQ(tab_chain(form.edit_number),
              (std::vector<QWidget*>{form.edit_number, form.edit_name, form.button_new}));
}

// The read-only path field is a tab stop as well, so its text can be reached by keyboard, and it
// comes last, after the action button.
TEST_F(product_dialog, tab_order_follows_the_table_and_skips_the_hidden_button) {
    form.open_for(dialog_mode::create);
    show_active(form);
    // Tab leaves the description box instead of typing a tab into it.
    EXPECT_EQ(
        tab_chain(form.edit_number),
        (std::vector<QWidget*>{form.edit_number, form.edit_name, form.memo_descr, form.listbox_cat,
                               form.edit_size, form.edit_price, form.edit_mwst, form.button_image,
                               form.checkbox_image, form.button_new, form.edit_image}));
    EXPECT_TRUE(form.memo_descr->toPlainText().isEmpty());
}

TEST_F(category_dialog, alt_keys_reach_the_fields) {
    show_active(form);
    form.button_edit->setFocus();
    // The key goes to the window and not to a field, so only the label's shortcut can move the
    // focus.
    QTest::keyClick(&form, Qt::Key_N, Qt::AltModifier);
    EXPECT_TRUE(focus_reaches(form.edit_name));
    QTest::keyClick(&form, Qt::Key_K, Qt::AltModifier);
    EXPECT_TRUE(focus_reaches(form.edit_number));
    // The shortcut was consumed: no "k" has been typed into the field it leads to.
    EXPECT_TRUE(form.edit_number->text().isEmpty());
}

TEST_F(product_dialog, alt_keys_reach_the_fields) {
    show_active(form);
    const std::vector<std::pair<Qt::Key, QWidget*>> keys = {
        {Qt::Key_P, form.edit_number}, {Qt::Key_N, form.edit_name}, {Qt::Key_B, form.memo_descr},
        {Qt::Key_K, form.listbox_cat}, {Qt::Key_M, form.edit_size}, {Qt::Key_R, form.edit_price},
        {Qt::Key_W, form.edit_mwst},
    };
    for (const auto& [key, field] : keys) {
        QTest::keyClick(&form, key, Qt::AltModifier);
        EXPECT_TRUE(focus_reaches(field)) << field->accessibleName().toStdString();
    }
    // The shortcut clicks the button after its press is shown, from a timer.
    QSignalSpy picked(form.button_image, &QPushButton::clicked);
    QTest::keyClick(&form, Qt::Key_I, Qt::AltModifier);
    EXPECT_TRUE(test::wait_until([&] { return picked.count() == 1; }));
}

TEST_F(category_dialog, edit_fields_take_texts_beyond_the_toolkit_limit) {
    // 40000 lies above the 32767 characters at which a QLineEdit cuts its text by default, so an
    // unchanged limit would show up as a shorter text.
    const QString long_text(40000, QChar('x'));
    form.edit_name->setText(long_text);
    EXPECT_EQ(form.edit_name->text().size(), 40000);
}

TEST_F(category_dialog, opening_shows_one_action_button_with_its_caption) {
    form.open_for(dialog_mode::edit);
    EXPECT_EQ(form.windowTitle(), "Korvana - Kategorie editieren");
    EXPECT_FALSE(form.button_edit->isHidden());
    EXPECT_TRUE(form.button_new->isHidden());
    // The default button is the one Enter triggers from the other fields, so it has to be the one
    // on view.
    EXPECT_TRUE(form.button_edit->isDefault());

    // Reopened in the other mode, only that mode's button remains.
    form.open_for(dialog_mode::create);
    EXPECT_EQ(form.windowTitle(), "Korvana - Kategorie erstellen");
    EXPECT_TRUE(form.button_edit->isHidden());
    EXPECT_FALSE(form.button_new->isHidden());
    EXPECT_TRUE(form.button_new->isDefault());
    // The default has to move along with the visible button; left behind, it would tie Enter to
    // the action of the earlier opening.
    EXPECT_FALSE(form.button_edit->isDefault());
}

// Switches from create to edit, the reverse of the category test.
TEST_F(product_dialog, opening_shows_one_action_button_with_its_caption) {
    form.open_for(dialog_mode::create);
    EXPECT_EQ(form.windowTitle(), "Korvana - Produkt erstellen");
    EXPECT_FALSE(form.button_new->isHidden());
    EXPECT_TRUE(form.button_edit->isHidden());
    EXPECT_TRUE(form.button_new->isDefault());

    form.open_for(dialog_mode::edit);
    EXPECT_EQ(form.windowTitle(), "Korvana - Produkt editieren");
    EXPECT_FALSE(form.button_edit->isHidden());
    EXPECT_TRUE(form.button_new->isHidden());
    EXPECT_TRUE(form.button_edit->isDefault());
    EXPECT_FALSE(form.button_new->isDefault());
}

// One form serves both rounds, so a button or a default left over from the edit round would show
// in the create round. The spies are made anew in each round and count from zero.
TEST_F(category_dialog, enter_triggers_the_visible_action_button) {
    for (const dialog_mode mode : {dialog_mode::edit, dialog_mode::create}) {
        form.open_for(mode);
        QSignalSpy edit_clicks(form.button_edit, &QPushButton::clicked);
        QSignalSpy new_clicks(form.button_new, &QPushButton::clicked);
        exec_with(form, [&] {
            // Return is pressed in a text field and not on the button, so the click can only come
            // by way of the dialog's default button.
            form.edit_name->setFocus();
            QTest::keyClick(form.edit_name, Qt::Key_Return);
        });
        EXPECT_EQ(edit_clicks.count(), mode == dialog_mode::edit ? 1 : 0);
        EXPECT_EQ(new_clicks.count(), mode == dialog_mode::create ? 1 : 0);
    }
}

TEST_F(product_dialog,
       enter_triggers_the_visible_action_button_but_breaks_lines_in_the_description) {
    form.open_for(dialog_mode::create);
    QSignalSpy new_clicks(form.button_new, &QPushButton::clicked);
    QSignalSpy edit_clicks(form.button_edit, &QPushButton::clicked);
    exec_with(form, [&] {
        form.memo_descr->setFocus();
        QTest::keyClicks(form.memo_descr, "Rot");
        QTest::keyClick(form.memo_descr, Qt::Key_Return);
        QTest::keyClicks(form.memo_descr, "Baumwolle");
        // Checked here, while the description is the only control that has seen Return; after the
        // next keys a stray click could no longer be told apart.
        EXPECT_EQ(new_clicks.count(), 0);
        form.listbox_cat->setFocus();
        QTest::keyClick(form.listbox_cat, Qt::Key_Enter);
        form.edit_price->setFocus();
        QTest::keyClick(form.edit_price, Qt::Key_Return);
    });
    EXPECT_EQ(form.memo_descr->toPlainText(), "Rot\nBaumwolle");
    // One click comes from the keypad Enter in the list and one from Return in the price field;
    // the Return in the description adds none.
    EXPECT_EQ(new_clicks.count(), 2);
    EXPECT_EQ(edit_clicks.count(), 0);
}

TEST_F(category_dialog, escape_closes_without_running_an_action) {
    form.open_for(dialog_mode::edit);
    QSignalSpy edit_clicks(form.button_edit, &QPushButton::clicked);
    const int result = exec_with(form, [&] {
        form.edit_number->setFocus();
        QTest::keyClicks(form.edit_number, "12");
        QTest::keyClick(form.edit_number, Qt::Key_Escape);
        // Checked inside the action: Escape hides the dialog at once, before exec() has returned.
        EXPECT_FALSE(form.isVisible());
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(edit_clicks.count(), 0);
    EXPECT_FALSE(form.button_edit->isHidden()); // the button of this opening stays
    // No message box came up either, although a number had been typed before Escape.
    EXPECT_TRUE(ui.boxes.empty());
}

// Escape is pressed in the description here, a box that handles many keys itself, and must still
// get through to the dialog.
TEST_F(product_dialog, escape_closes_without_running_an_action) {
    form.open_for(dialog_mode::create);
    QSignalSpy new_clicks(form.button_new, &QPushButton::clicked);
    const int result = exec_with(form, [&] {
        form.memo_descr->setFocus();
        QTest::keyClick(form.memo_descr, Qt::Key_Escape);
        EXPECT_FALSE(form.isVisible());
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(new_clicks.count(), 0);
    EXPECT_TRUE(ui.boxes.empty());
}

} // namespace
