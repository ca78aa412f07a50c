#pragma once
// The modal category dialog.

#include "app/dialog_parts.h"

#include <QDialog>

#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace korvana {

class line_list;
class list_box;
class platform;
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
    // The fields as list line and record line, or a warning and false when
    // one of them is empty.
    bool read_fields(std::string& list_line, std::string& record_line);
    record_pair lists() const;
    // Hides the clicked action button and closes the dialog.
    void finish(QPushButton& action);

    platform& ui_;
    line_list* records_ = nullptr;
    list_box* box_ = nullptr;
};

} // namespace korvana
