// The Texts tab: seven inner tabs, each with its labels, text box and save
// button.
#include "main_form.h"

#include "tabs/text_rows.h"
#include "widgets/layout_helpers.h"
#include "widgets/multi_row_tabs.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace korvana {
namespace {

// Builds the Texts tab, one inner page for each entry of text_rows. add_text_page creates a page's
// widgets and stores them through its reference parameters, which build_texts_tab binds to the
// window members named by the row. After that the rest of the window reaches the same widgets
// through text_rows, so loading, saving and connecting the texts must come later.
void add_text_page(multi_row_tabs* tabs, const QString& caption, const QString& label_text,
                   QWidget*& page, QLabel*& label, QLabel*& label_html, QFrame*& bevel,
                   QPlainTextEdit*& memo, QPushButton*& button) {
    page = new QWidget;
    tabs->addTab(page, caption);
    label = right_label(label_text, page);
    label_html = right_label(QStringLiteral("(HTML möglich)"), page);
    bevel = vertical_bevel(page);
    memo = new QPlainTextEdit(page);
    memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The Tab key leaves the text box instead of typing a tab character, so the save button can be
    // reached from the keyboard.
    memo->setTabChangesFocus(true);
    button = new QPushButton(QStringLiteral("Änderungen speichern"), page);

    auto* labels = new QVBoxLayout;
    labels->setSpacing(0);
    labels->addWidget(label);
    labels->addWidget(label_html);
    labels->addStretch();
    auto* editor = new QVBoxLayout;
    editor->addWidget(memo, 1);
    editor->addWidget(button);
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(6, 6, 6, 6);
    row->addLayout(labels);
    row->addWidget(bevel);
    row->addLayout(editor, 1);
    set_tab_chain({memo, button});
}

} // namespace

void Tmain_form::build_texts_tab() {
    page_texts = new QWidget;
    pagecontrol->addTab(page_texts, QStringLiteral("Texte"));
    pagecontrol_texts = new multi_row_tabs(page_texts);
    auto* frame = new QVBoxLayout(page_texts);
    frame->setContentsMargins(4, 4, 4, 4);
    frame->addWidget(pagecontrol_texts);

    // The order of the rows becomes the order of the inner tabs, and open_finding uses a text's
    // position as its tab index.
    for (const text_row& row : text_rows)
        add_text_page(pagecontrol_texts, QString::fromUtf8(row.caption),
                      QString::fromUtf8(row.label_text), this->*row.page, this->*row.label,
                      this->*row.label_html, this->*row.bevel, this->*row.memo, this->*row.button);

    // The page to open with is AGB, not the first tab. This has to follow the loop, which is what
    // sets pagetext_agb.
    pagecontrol_texts->setCurrentWidget(pagetext_agb);
}

} // namespace korvana
