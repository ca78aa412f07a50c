#pragma once
// The modal window "Korvana - Mehrere Produkte ändern": which products (all,
// one category's, those whose line holds a text), what changes (the price by
// a percentage or an amount and then rounded, the VAT text, the category),
// and a preview of every product it would change, kept up to date as the
// choice changes. The window changes nothing itself: OK hands the plan back.

#include "catalogue/bulk_change.h"

#include <QDialog>

#include <optional>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;

namespace korvana {

class Tbulk_window : public QDialog {
    Q_OBJECT
public:
    explicit Tbulk_window(QWidget* parent = nullptr);

    // Shows the window for the products (record lines and list lines) and
    // the category list lines; `find_text` fills the find field. The plan
    // after OK, nothing after Cancel or when it would change nothing.
    std::optional<bulk_plan> choose(const line_list& products, const list_lines& shown,
                                    const list_lines& categories, const std::string& find_text);

    const bulk_plan& plan() const { return plan_; }

    QRadioButton* radio_bulk_all;
    QRadioButton* radio_bulk_category;
    QComboBox* combo_bulk_category;
    QRadioButton* radio_bulk_found;
    QLineEdit* edit_bulk_find;
    QRadioButton* radio_bulk_price;
    QLineEdit* edit_bulk_value;
    QComboBox* combo_bulk_unit;
    QComboBox* combo_bulk_rounding;
    QRadioButton* radio_bulk_vat;
    QLineEdit* edit_bulk_vat_from;
    QLineEdit* edit_bulk_vat_to;
    QRadioButton* radio_bulk_new_category;
    QComboBox* combo_bulk_new_category;
    QLabel* label_bulk_summary;
    QTreeWidget* listview_bulk_preview;
    QPushButton* button_bulk_ok;
    QPushButton* button_bulk_cancel;

public slots:
    // Plans the change as chosen and shows it.
    void update_preview();

private:
    void build_which();
    void build_what();
    void lay_out();
    void enable_fields();
    bulk_which chosen_which() const;
    // The change as typed, or the reason it cannot be planned (UTF-8).
    std::optional<bulk_what> chosen_what(std::string& problem) const;
    void show_plan();
    QString shown_value(const std::string& value) const;

    const line_list* products_ = nullptr;
    const list_lines* shown_ = nullptr;
    list_lines categories_;
    bulk_plan plan_;
};

} // namespace korvana
