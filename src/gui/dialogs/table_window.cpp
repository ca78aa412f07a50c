/*
 * Shows a finished import plan row by row and asks whether to take it. show_plan() fills the file
 * label, the list and the summary from the plan, allows OK when there is something to take, and
 * returns the user's answer. The plan is only read, so the caller still holds it unchanged when it
 * acts on the answer.
 */
#include "dialogs/table_window.h"

#include "platform/widget_text.h"

#include <QBrush>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace korvana {
namespace {

// A message's lines (CR between them) as a label shows them.
QString message_text(const std::string& utf8) {
    return QString::fromStdString(utf8).replace(QChar('\r'), QChar('\n'));
}

// Builds one line of the list; the order of the texts must match the header labels set in the
// constructor. The item is created without a parent and belongs to the tree once show_plan() adds
// it.
QTreeWidgetItem* row_item(const row_plan& row) {
    auto* item =
        new QTreeWidgetItem({QString::number(row.line), to_qt(row.number), to_qt(row.record.name),
                             QString::fromStdString(row_verdict_text(row))});
    item->setToolTip(3, item->text(3)); // the whole reason where the column cuts it
    // Refused rows stand out by the colour of their result, column 3; the other columns keep the
    // normal colour.
    if (row.verdict == row_verdict::refused)
        item->setForeground(3, QBrush(Qt::darkRed));
    return item;
}

} // namespace

Ttable_window::Ttable_window(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);
    setWindowTitle(QStringLiteral("Korvana - Produkte aus Tabelle einlesen"));
    resize(800, 460);

    label_table_file = new QLabel(this);
    label_table_file->setWordWrap(true);
    listview_rows = new QTreeWidget(this);
    listview_rows->setColumnCount(4);
    listview_rows->setHeaderLabels({QStringLiteral("Zeile"), QStringLiteral("Nummer"),
                                    QStringLiteral("Name"), QStringLiteral("Ergebnis")});
    // The rows have no children, so the space for branch marks is dropped.
    listview_rows->setRootIsDecorated(false);
    // Spares the view measuring each row of a long table; it relies on the rows being equally
    // high.
    listview_rows->setUniformRowHeights(true);
    listview_rows->setAllColumnsShowFocus(true);
    listview_rows->setAccessibleName(QStringLiteral("Zeilen der Tabelle"));
    listview_rows->header()->setStretchLastSection(true);
    listview_rows->setColumnWidth(0, 50);
    listview_rows->setColumnWidth(1, 90);
    listview_rows->setColumnWidth(2, 200);
    label_table_summary = new QLabel(this);
    label_table_summary->setWordWrap(true);
    button_ok = new QPushButton(QStringLiteral("Übernehmen"), this);
    button_ok->setDefault(true);
    button_cancel = new QPushButton(QStringLiteral("Abbrechen"), this);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(button_ok);
    buttons->addWidget(button_cancel);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->addWidget(label_table_file);
    column->addWidget(listview_rows, 1);
    column->addWidget(label_table_summary);
    column->addLayout(buttons);
    setTabOrder(listview_rows, button_ok);
    setTabOrder(button_ok, button_cancel);

    connect(button_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(button_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool Ttable_window::show_plan(const std::string& path, const std::string& reading,
                              const table_plan& plan) {
    label_table_file->setText(path_to_qt(path) + QStringLiteral("\n") +
                              QString::fromStdString(reading));
    // Deletes the items of an earlier plan, so the window can be shown again with another file.
    listview_rows->clear();
    for (const row_plan& row : plan.rows)
        listview_rows->addTopLevelItem(row_item(row));
    // An empty plan has no first item, and topLevelItem(0) then returns null. Otherwise the first
    // row becomes current, so the arrow keys have a starting point.
    if (QTreeWidgetItem* first = listview_rows->topLevelItem(0))
        listview_rows->setCurrentItem(first);
    label_table_summary->setText(message_text(table_plan_summary(plan)));
    // OK needs at least one row that adds or changes a product. Three refused rows give 0 + 0 and
    // a disabled button; one changed row among them gives 0 + 1 and enables it. Set on each call,
    // as the state of the previous plan would otherwise remain.
    const bool anything = plan.count(row_verdict::added) + plan.count(row_verdict::changed) > 0;
    button_ok->setEnabled(anything);
    // Puts the keyboard on the rows, so the plan can be scrolled through before it is answered.
    listview_rows->setFocus();
    // Cancel, Escape and the close box all count as false.
    return exec() == QDialog::Accepted;
}

} // namespace korvana
