#pragma once
// The modal category dialog.

#include "widgets/dialog_parts.h"

#include <QDialog>

#include <functional>
#include <optional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace korvana {

class line_list;
class list_box;
class platform;
struct category_record;
struct record_pair;

class Tcategorie_form : public QDialog {
    Q_OBJECT
public:
    explicit Tcategorie_form(platform& ui, QWidget* parent = nullptr);

    // Prepares an opening: action button, default button and caption; the
    // opener fills the fields and calls exec().
    void open_for(dialog_mode mode);
    // The category list and its list box that the actions write into; set by
    // the opener.
    void write_into(line_list& records, list_box& box);
    // The products, whose `cat` fields may follow a category's new number,
    // and what to call once their record lines changed; set by the opener.
    void update_users_in(line_list& products, std::function<void()> products_changed);

    QLabel* label_number;
    QLineEdit* edit_number;
    QLabel* label_name;
    QLineEdit* edit_name;
    QPushButton* button_edit;
    QPushButton* button_new;

public slots:
    void button_editClick();
    void button_newClick();

private:
    // The typed record, or a warning and nothing when a field is empty or
    // holds "|", or when the number is another category's.
    std::optional<category_record> typed_record(dialog_mode mode);
    record_pair lists() const;
    line_list& products() const;
    // Whether the products that use `old_key` move with the category at `i`
    // to its new number; asks when there are any.
    bool users_follow(int i, const std::string& old_key, const std::string& new_number);
    // Hides the clicked action button and closes the dialog.
    void finish(QPushButton& action);

    platform& ui_;
    line_list* records_ = nullptr;
    list_box* box_ = nullptr;
    line_list* products_ = nullptr;
    std::function<void()> products_changed_;
};

} // namespace korvana
