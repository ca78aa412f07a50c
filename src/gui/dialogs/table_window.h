#pragma once
// The modal window "Korvana - Produkte aus Tabelle einlesen": what each row
// of a table file would do to the products, before anything changes. OK
// takes the rows without errors; the opener applies them.

#include "catalogue/product_table.h"

#include <QDialog>

#include <string>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace korvana {

class Ttable_window : public QDialog {
    Q_OBJECT
public:
    explicit Ttable_window(QWidget* parent = nullptr);

    // Shows the plan of the table file at `path` read as `reading` says; true
    // when the user takes it.
    bool show_plan(const std::string& path, const std::string& reading, const table_plan& plan);

    QLabel* label_table_file;
    QTreeWidget* listview_rows;
    QLabel* label_table_summary;
    QPushButton* button_ok;
    QPushButton* button_cancel;
};

} // namespace korvana
