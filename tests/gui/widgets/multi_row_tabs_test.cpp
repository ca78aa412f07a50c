// The inner tabs of the Texts tab: every tab in sight, rows that wrap, the
// current tab's row next to the page, clicks that choose.

#include "main_form_fixture.h"

#include "widgets/multi_row_tabs.h"

#include <QPlainTextEdit>
#include <QSignalSpy>

namespace korvana::test {
namespace {

// Starts the main form for each test and brings the inner tabs into view. The pointer is borrowed
// from the form and is valid only after SetUp.
class multi_row_tabs_test : public main_form_test {
protected:
    multi_row_tabs* tabs = nullptr;

    void SetUp() override {
        start();
        // The outer page is switched with its signals blocked, so nothing connected to them runs
        // as if a user had changed the page.
        form->pagecontrol->blockSignals(true);
        form->pagecontrol->setCurrentWidget(form->page_texts);
        form->pagecontrol->blockSignals(false);
        tabs = form->pagecontrol_texts;
        // Lets pending layout and show events run first, since the tests work with the tabs'
        // rectangles.
        QCoreApplication::processEvents();
    }

    // Tab rectangles are in the coordinates of the widget that draws the rows, so the click is
    // sent there.
    void click(int index) {
        QTest::mouseClick(tabs->rows(), Qt::LeftButton, {}, tabs->tabRect(index).center());
    }
    // The largest top edge of all tabs is that of the row next to the page. It is 0 when there is
    // a single row.
    int bottom_row_top() const {
        int top = 0;
        for (int i = 0; i < tabs->count(); ++i)
            top = std::max(top, tabs->tabRect(i).top());
        return top;
    }
};

TEST_F(multi_row_tabs_test, every_tab_is_in_sight_without_overlapping_another) {
    const QRect area = tabs->rows()->rect();
    for (int i = 0; i < tabs->count(); ++i) {
        const QRect rect = tabs->tabRect(i);
        SCOPED_TRACE(tabs->tabText(i).toStdString());
        EXPECT_TRUE(area.contains(rect));
        EXPECT_GE(rect.width(), tabs->rows()->fontMetrics().horizontalAdvance(tabs->tabText(i)));
        // Comparing with the earlier tabs only still covers each pair once.
        for (int j = 0; j < i; ++j)
            EXPECT_FALSE(rect.intersects(tabs->tabRect(j)));
    }
    EXPECT_GT(bottom_row_top(), 0); // seven tabs take more than one row here
}

TEST_F(multi_row_tabs_test, a_click_chooses_the_tab_and_brings_its_row_to_the_page) {
    QSignalSpy changes(tabs, &multi_row_tabs::currentChanged);
    for (QWidget* page : {form->pagetext_wir, form->pagetext_welcome, form->pagetext_versand}) {
        const int index = tabs->indexOf(page);
        click(index);
        EXPECT_EQ(tabs->currentWidget(), page);
        EXPECT_TRUE(page->isVisible());
        // The rectangle is asked for after the click, because choosing a tab may move its row.
        EXPECT_EQ(tabs->tabRect(index).top(), bottom_row_top());
    }
    EXPECT_EQ(changes.count(), 3);
    click(tabs->currentIndex()); // the current tab again: no change
    EXPECT_EQ(changes.count(), 3);
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(multi_row_tabs_test, the_text_box_of_the_chosen_tab_takes_the_typing) {
    click(tabs->indexOf(form->pagetext_kontakt));
    form->memo_kontakt->setFocus();
    QTest::keyClicks(form->memo_kontakt, "Telefon");
    EXPECT_EQ(form->memo_kontakt->toPlainText(), "Telefon");
    EXPECT_TRUE(form->memo_agb->toPlainText().isEmpty());
}

} // namespace
} // namespace korvana::test
