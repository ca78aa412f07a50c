// The Texts tab: seven inner tabs, each with its labels, text box and save
// button.
#include "main_form.h"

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

    add_text_page(pagecontrol_texts, QStringLiteral("Startseite"),
                  QStringLiteral("Startseiten-Text:"), pagetext_welcome, label_pagetext_welcome,
                  label_pagetext_welcome_html, bevel_pagetext_welcome, memo_welcome,
                  button_welcome);
    add_text_page(pagecontrol_texts, QStringLiteral("AGB"), QStringLiteral("AGB-Text:"),
                  pagetext_agb, label_pagetext_agb, label_pagetext_agb_html, bevel_pagetext_agb,
                  memo_agb, button_agb);
    add_text_page(pagecontrol_texts, QStringLiteral("Impressum"),
                  QStringLiteral("Impressums-Text:"), pagetext_impressum, label_pagetext_impressum,
                  label_pagetext_impressum_html, bevel_pagetext_impressum, memo_impressum,
                  button_impressum);
    add_text_page(pagecontrol_texts, QStringLiteral("Kontaktinfos"),
                  QStringLiteral("Kontaktinfos:"), pagetext_kontakt, label_pagetext_kontakt,
                  label_pagetext_kontakt_html, bevel_pagetext_kontakt, memo_kontakt,
                  button_kontakt);
    add_text_page(pagecontrol_texts, QStringLiteral("Versandkosten"),
                  QStringLiteral("Versandkosten:"), pagetext_versand, label_pagetext_versand,
                  label_pagetext_versand_html, bevel_pagetext_versand, memo_versand,
                  button_versand);
    add_text_page(pagecontrol_texts, QStringLiteral("Widerruf"), QStringLiteral("Widerrufs-Text:"),
                  pagetext_widerruf, label_pagetext_widerruf, label_pagetext_widerruf_html,
                  bevel_pagetext_widerruf, memo_widerruf, button_widerruf);
    add_text_page(pagecontrol_texts, QStringLiteral("Wir über uns"),
                  QStringLiteral("Wir über uns:"), pagetext_wir, label_pagetext_wir,
                  label_pagetext_wir_html, bevel_pagetext_wir, memo_wir, button_wir);

    pagecontrol_texts->setCurrentWidget(pagetext_agb);
}

} // namespace korvana
