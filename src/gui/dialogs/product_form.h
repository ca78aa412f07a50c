#pragma once
// The modal product dialog.

#include "catalogue/fault_counts.h"
#include "pictures/picture_pick.h"
#include "pictures/product_picture.h"
#include "widgets/dialog_parts.h"

#include <QDialog>

#include <vector>

#include <cstdint>
#include <optional>
#include <string>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace korvana {

class line_list;
class list_box_view;
class platform;
class line_list;
class list_box;
class picture_changes;
struct picture;
struct product_record;
struct waiting_picture;

class Tproduct_form : public QDialog {
    Q_OBJECT
public:
    explicit Tproduct_form(platform& ui, QWidget* parent = nullptr);

    // Prepares an opening: action button, default button and caption; the
    // opener fills the fields and calls exec().
    void open_for(dialog_mode mode);
    // What the actions change and use: the products with their list box, the
    // data folder, the picture size and reduction and the pictures waiting for
    // the save.
    struct products_served {
        line_list& records;
        list_box& box;
        std::string data_dir;
        std::int32_t image_width;
        std::int32_t image_height;
        picture_changes& pictures;
        reduction picture_reduction; // how pictures made smaller are reduced
        // The counts kept for the records: a typed number no product has is
        // known at once, without reading every record.
        const product_fault_counts* faults = nullptr;
    };
    // Set by every opener.
    void serve(products_served products) { served_.emplace(products); }

    // Shows the stored picture file at `path` and makes its bytes the pending
    // picture; the path goes into edit_image.
    void show_stored_picture(const std::string& path);
    // The same for a picture that waits for the save, with the path it came
    // from.
    void show_waiting_picture(const waiting_picture& waiting);
    // Empties the picture box and edit_image; the pending picture stays.
    void clear_picture_box();

    // The picture the next create or edit action writes (when edit_image is
    // set and "Bild benutzen" is checked).
    pending_picture current_picture;

    QLabel* label_number;
    QLineEdit* edit_number;
    QLabel* label_name;
    QLineEdit* edit_name;
    QLabel* label_descr;
    QPlainTextEdit* memo_descr;
    QLabel* label_cat;
    list_box_view* listbox_cat;
    QLabel* label_size;
    QLineEdit* edit_size;
    QLabel* label_price;
    QLineEdit* edit_price;
    QLabel* label_mwst;
    QLineEdit* edit_mwst;
    QLabel* label_image;
    QPushButton* button_image;
    QCheckBox* checkbox_image;
    QPushButton* button_edit;
    QPushButton* button_new;
    QGroupBox* image_box;
    // The picture box: a picture at its natural size from the top-left
    // corner, cut off at the edges (set a pixmap; clear() empties it).
    QLabel* image;
    QLineEdit* edit_image;

public slots:
    void button_editClick();
    void button_newClick();
    void button_imageClick();

private:
    const products_served& served() const;
    void run_action(dialog_mode mode);
    // The fields left empty, in tab order.
    std::vector<QWidget*> missing_fields() const;
    product_record typed_record() const;
    // False after a warning when a field holds "|" or the number is another
    // product's; `own` is the edited product's index, -1 for a new one.
    bool may_store(const product_record& record, const line_list& products, int own);
    // True when the price is in one of the shop's forms or the user takes
    // it as it is.
    bool price_taken(const std::string& price_text);
    bool picture_wanted() const;
    // The pending picture to publish under `number` when one is wanted:
    // nothing when none is; false after the warning when the number cannot
    // name a file.
    bool picture_to_publish(const std::string& number, std::optional<waiting_picture>& picture);
    void show_picture(const picture& p);

    platform& ui_;
    std::optional<products_served> served_;
};

} // namespace korvana
