// The line views of the widgets: a text box as its hard lines, a list box as
// a model/view list of entries.

#include "file_helpers.h"
#include "message_helpers.h"
#include "temp_folder.h"
#include "widgets/list_box_view.h"
#include "widgets/text_box.h"

#include "store/error.h"

#include <QAccessible>
#include <QListView>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvana::test {
namespace {

using lines = std::vector<std::string>;

// A break at the end closes the last line and opens no new one: "Hallo\r\nWelt" with and without a
// final CR LF gives the same two lines. So "\r\n" is one empty line, while "" is no line at all.
TEST(text_box_test, lines_of_a_text) {
    struct text_case {
        std::string text;
        lines expected;
    };
    // In the case of mixed breaks, LF, CR and CR LF each count as one break. CR LF taken as two
    // would put an extra empty line after "c", where just one is expected.
    for (const text_case& c : {text_case{"", {}}, text_case{"\r\n", {""}},
                               text_case{"Hallo\r\nWelt\r\n", {"Hallo", "Welt"}},
                               text_case{"Hallo\r\nWelt", {"Hallo", "Welt"}},
                               text_case{"a\nb\rc\r\n\r\nd", {"a", "b", "c", "", "d"}},
                               text_case{"\r\n\r\n", {"", ""}}}) {
        // The cases share their expectation, so the trace is what tells in a failure which text
        // was loaded.
        SCOPED_TRACE(c.text);
        QPlainTextEdit box;
        set_text_box_text(box, c.text);
        EXPECT_EQ(text_box_lines(box), c.expected);
    }
}

TEST(text_box_test, whole_text_uses_cr_lf_and_is_empty_only_without_characters) {
    QPlainTextEdit box;
    EXPECT_EQ(text_box_text(box), "");
    // One break is already a text: it comes back as CR LF and not as "", which keeps a single
    // empty line apart from an empty box.
    set_text_box_text(box, "\n");
    EXPECT_EQ(text_box_text(box), "\r\n");
    // Lines set one by one each get a break, the last one too. Three lines therefore give three CR
    // LF, and reading them back adds no fourth line.
    set_text_box_lines(box, {"eins", "", "zwei"});
    EXPECT_EQ(text_box_text(box), "eins\r\n\r\nzwei\r\n");
    EXPECT_EQ(text_box_lines(box), (lines{"eins", "", "zwei"}));
}

// A paragraph wider than the box is one line, whatever the width, and is not
// cut at 4,096 characters.
TEST(text_box_test, a_long_paragraph_is_one_whole_line) {
    // The digits of 0 to 999 make 2,890 characters, "Wort" and the space another 5,000: 7,890 in
    // all, well past 4,096. The space at the end has to survive as well.
    std::string paragraph;
    for (int i = 0; i < 1000; ++i)
        paragraph += "Wort" + std::to_string(i) + " ";
    QPlainTextEdit box;
    box.resize(120, 200);
    box.show();
    set_text_box_lines(box, {paragraph, "zweite"});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    // Makes sure the narrow box really wraps the first paragraph. Without wrapped rows on the
    // screen, the comparison of the lines would prove nothing about them.
    EXPECT_GT(box.document()->begin().layout()->lineCount(), 1);
    EXPECT_EQ(text_box_lines(box), (lines{paragraph, "zweite"}));
    // The wider box wraps at other places, and the lines must not follow.
    box.resize(900, 200);
    EXPECT_EQ(text_box_lines(box), (lines{paragraph, "zweite"}));
}

TEST(text_box_test, loading_a_file_turns_every_break_into_a_hard_break) {
    temp_folder folder;
    // Holds each of the three breaks and a byte above 7F. The box keeps its text as Unicode, so E4
    // has to be converted on loading and come back as the same single byte.
    write_bytes(folder.file("t.dat"), "a\nb\rc\r\nd\xE4\r\n");
    QPlainTextEdit box;
    load_text_box(box, folder.file("t.dat"));
    EXPECT_EQ(text_box_text(box), "a\r\nb\r\nc\r\nd\xE4\r\n");
    EXPECT_EQ(text_box_lines(box), (lines{"a", "b", "c", "d\xE4"}));

    // The length of 10 is given because a string made from the literal alone would end at the null
    // byte, and the file would hold just "vor".
    write_bytes(folder.file("nullbyte.dat"), std::string("vor\0nach\r\n", 10));
    load_text_box(box, folder.file("nullbyte.dat"));
    // The text ends at the null byte: "nach" and the break behind it are not loaded.
    EXPECT_EQ(text_box_lines(box), lines{"vor"});
}

TEST(text_box_test, a_missing_file_fails_and_keeps_the_text) {
    temp_folder folder;
    QPlainTextEdit box;
    // Gives the box something to lose, so that a load which empties it before opening the file is
    // noticed.
    set_text_box_text(box, "bleibt");
    try {
        load_text_box(box, folder.file("fehlt.dat"));
        // FAIL returns from the test at once, so the check of the kept text below is reached only
        // after the expected error.
        FAIL() << "no error";
    } catch (const error& e) {
        EXPECT_EQ(e.kind(), error_kind::file_open);
        EXPECT_EQ(first_line(e.what()), "Cannot open file " + folder.file("fehlt.dat"));
    }
    EXPECT_EQ(text_box_lines(box), lines{"bleibt"});
}

TEST(text_box_test, typed_characters_outside_the_code_page_become_references) {
    QPlainTextEdit box;
    // Set through Qt itself, past the helpers, so the box holds characters that no conversion has
    // filtered, as after typing.
    box.setPlainText(QString::fromUtf8("€ und ✓"));
    // The euro sign has a byte of its own, 80, and is written as that. The check mark has none and
    // becomes the decimal reference of its code point: hexadecimal 2713 is 10003.
    EXPECT_EQ(text_box_lines(box), lines{"\x80 und &#10003;"});
}

class list_box_view_test : public ::testing::Test {
protected:
    list_box_view box;

    // Replaces the whole list. Each entry carries its first row number in its text, so after
    // inserts and removals the text still tells which entry a row holds.
    void fill(int count) {
        std::vector<std::string> entries;
        entries.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i)
            entries.push_back("Eintrag " + std::to_string(i));
        box.set_entries(std::move(entries));
    }
};

TEST_F(list_box_view_test, a_hundred_thousand_entries_load_and_select) {
    fill(100000);
    box.resize(300, 200);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    EXPECT_EQ(box.count(), 100000);
    // Loading selects nothing; -1 stands for no selection.
    EXPECT_EQ(box.selected(), -1);
    box.select(99999);
    EXPECT_EQ(box.selected(), 99999);
    EXPECT_EQ(box.get(99999), "Eintrag 99999");
    // Selecting has to scroll too: a box 200 high shows a small part of the rows, so the last one
    // is in sight only if the view moved to it.
    EXPECT_TRUE(box.viewport()->rect().intersects(box.visualRect(box.model()->index(99999, 0))));
}

TEST_F(list_box_view_test, put_add_and_erase_keep_the_selection_as_the_rules_say) {
    fill(5);
    box.select(2);
    // Replacing the text of the selected entry is not a removal and an insert: the selection stays
    // on row 2.
    box.put(2, "neu");
    EXPECT_EQ(box.selected(), 2);
    EXPECT_EQ(box.get(2), "neu");
    box.add("hinten");
    EXPECT_EQ(box.selected(), 2);
    EXPECT_EQ(box.count(), 6);
    box.erase(0); // before the selected entry: the selection moves with it
    EXPECT_EQ(box.selected(), 1);
    EXPECT_EQ(box.get(1), "neu");
    // Five entries are left, rows 0 to 4, so 7 and -1 both miss the list. Erasing there does
    // nothing, unlike get and put, which throw.
    box.erase(7); // outside: nothing
    box.erase(-1);
    EXPECT_EQ(box.count(), 5);
    // The selection went with its entry and does not pass to the neighbour that moves up into row
    // 1.
    box.erase(1); // the selected entry
    EXPECT_EQ(box.selected(), -1);
    EXPECT_EQ(box.count(), 4);
}

TEST_F(list_box_view_test, reading_or_replacing_outside_the_list_is_the_index_error) {
    fill(2);
    // With two entries the rows are 0 and 1, so these are the nearest indexes outside on either
    // side; 2 catches a check that lets the count itself through.
    for (int i : {-1, 2}) {
        try {
            (void)box.get(i);
            FAIL() << i;
        } catch (const error& e) {
            EXPECT_EQ(first_line(e.what()), "List index out of bounds (" + std::to_string(i) + ")");
        }
        EXPECT_THROW(box.put(i, "x"), error);
    }
}

TEST_F(list_box_view_test, only_user_changes_are_user_selection_changes) {
    fill(3);
    box.resize(200, 200);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    // Two spies on the same actions: one signal is for the user's changes alone, the other for
    // changes by the program as well.
    QSignalSpy user(&box, &list_box_view::user_selection_changed);
    QSignalSpy any(&box, &list_box_view::selection_changed);
    box.select(1);
    box.erase(1);
    fill(3);
    EXPECT_EQ(user.count(), 0);
    // Selecting, erasing the selected entry and filling anew must give at least three signals
    // between them; how many more is left open.
    EXPECT_GE(any.count(), 3);
    // The rectangle of a row is in viewport coordinates, so the click goes to the viewport and not
    // to the box.
    QTest::mouseClick(box.viewport(), Qt::LeftButton, {},
                      box.visualRect(box.model()->index(2, 0)).center());
    EXPECT_EQ(user.count(), 1);
    EXPECT_EQ(box.selected(), 2);
}

TEST_F(list_box_view_test, copying_takes_every_entry_and_selects_nothing) {
    fill(3);
    list_box_view other;
    // An old entry and a selection on it, so that the copy has both to replace.
    other.set_entries({"alt"});
    other.select(0);
    other.copy_from(box);
    EXPECT_EQ(other.entries(), box.entries());
    EXPECT_EQ(other.selected(), -1);
}

// Rows keep their places from the row number through inserts and removals:
// the scroll range follows the count, and every shown row is found where it
// is drawn.
TEST_F(list_box_view_test, rows_and_scrolling_follow_inserts_and_removals) {
    fill(50);
    box.resize(200, 120);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    box.setFocus();
    QTest::keyClick(&box, Qt::Key_Down); // nothing selected: the first entry
    QTest::keyClick(&box, Qt::Key_End);
    EXPECT_EQ(box.selected(), 49);
    // Checks both directions: the row's rectangle lies wholly inside the viewport, and the point
    // at its centre leads back to the same row. An error in just one of the two calculations shows
    // here.
    const auto shown = [&](int row) {
        const QRect rect = box.visualRect(box.model()->index(row, 0));
        return box.viewport()->rect().contains(rect) && box.indexAt(rect.center()).row() == row;
    };
    EXPECT_TRUE(shown(49));
    box.insert(0, "oben");
    box.add("unten");
    // 50 entries with one more at the top and one at the end make 52, so 51 is the new last row.
    box.select(51);
    EXPECT_TRUE(shown(51));
    QTest::keyClick(&box, Qt::Key_PageUp);
    EXPECT_LT(box.selected(), 51);
    EXPECT_TRUE(shown(box.selected()));
    QTest::keyClick(&box, Qt::Key_Home);
    EXPECT_EQ(box.selected(), 0);
    EXPECT_TRUE(shown(0));
    // Erases from the end, so the selected row 0 is never touched, until two entries are left.
    while (box.count() > 2)
        box.erase(box.count() - 1);
    EXPECT_EQ(box.verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(box.visualRect(box.model()->index(0, 0)).top(), 0);
    // One row height below the centre of the last row there must be nothing; a row found there
    // would be left from before the removals.
    EXPECT_FALSE(box.indexAt(box.visualRect(box.model()->index(1, 0)).center() +
                             QPoint(0, box.visualRect(box.model()->index(1, 0)).height()))
                     .isValid());
}

// The moving keys go where they go in a list view of the same size and
// entries: the current entry and the top row after each key, from several
// places and in both scroll modes.
TEST_F(list_box_view_test, the_moving_keys_go_where_a_list_view_goes) {
    fill(200);
    QStringListModel entries;
    QStringList texts;
    for (int i = 0; i < 200; ++i)
        texts << QStringLiteral("Eintrag %1").arg(i);
    entries.setStringList(texts);
    QListView reference;
    reference.setUniformItemSizes(true);
    reference.setModel(&entries);
    // The point just inside the corner finds the top row even when scrolling by pixels has cut
    // part of it off.
    const auto top_row = [](QAbstractItemView& view) { return view.indexAt({1, 1}).row(); };
    for (const auto mode : {QAbstractItemView::ScrollPerItem, QAbstractItemView::ScrollPerPixel})
        for (const int height : {60, 131, 300}) {
            for (QAbstractItemView* view : std::vector<QAbstractItemView*>{&box, &reference}) {
                view->setVerticalScrollMode(mode);
                view->resize(200, height);
                view->show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
            }
            // The length of a page step depends on the viewport's height, so with different
            // heights the comparison would mean nothing.
            ASSERT_EQ(box.viewport()->height(), reference.viewport()->height());
            // With 200 entries, the places at and near both ends make a page step run out of rows;
            // 100 leaves room on both sides.
            for (const int start : {0, 3, 100, 196, 199})
                for (const Qt::Key key :
                     {Qt::Key_PageDown, Qt::Key_PageUp, Qt::Key_Down, Qt::Key_Up, Qt::Key_End}) {
                    std::vector<std::pair<int, int>> places;
                    for (QAbstractItemView* view :
                         std::vector<QAbstractItemView*>{&box, &reference}) {
                        // Both views get the same steps in the same order. That matters because
                        // the scroll position left by one key can still affect the top row at the
                        // next.
                        const QModelIndex at = view->model()->index(start, 0);
                        view->setCurrentIndex(at);
                        view->scrollTo(at);
                        QTest::keyClick(view, key);
                        places.emplace_back(view->currentIndex().row(), top_row(*view));
                    }
                    // The box's place comes first, the reference's second, each as current row and
                    // top row.
                    EXPECT_EQ(places[0], places[1]) << "key " << key << " from " << start
                                                    << " at height " << height << " mode " << mode;
                }
        }
}

TEST_F(list_box_view_test, a_screen_reader_sees_the_entries) {
    fill(3);
    box.resize(200, 120);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&box);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::List);
    EXPECT_EQ(list->childCount(), 3);
    box.select(1);
    ASSERT_NE(list->child(1), nullptr);
    EXPECT_EQ(list->child(1)->text(QAccessible::Name), QStringLiteral("Eintrag 1"));
    EXPECT_TRUE(list->child(1)->state().selected);
    EXPECT_FALSE(list->child(0)->state().selected);
    // Child and index have to agree in both directions.
    EXPECT_EQ(list->indexOfChild(list->child(2)), 2);
    box.erase(0); // the entries moved up: their interfaces follow
    EXPECT_EQ(list->childCount(), 2);
    EXPECT_EQ(list->child(0)->text(QAccessible::Name), QStringLiteral("Eintrag 1"));
    // After the removal 2 is one past the last child, and asking for it gives null.
    EXPECT_EQ(list->child(2), nullptr);
}

} // namespace
} // namespace korvana::test
