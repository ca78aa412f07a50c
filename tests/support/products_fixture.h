#pragma once
// The main window and its secondary windows on a temporary shop, on the
// Products tab: picture size 100 x 80, a picture folder, and JPEG files made
// with the program's own encoder.

#include "main_form_fixture.h"

#include "dialogs/product_form.h"
#include "jpeg_fixture.h"
#include "line_helpers.h"
#include "modal.h"
#include "pictures/jpeg_writer.h"
#include "secondary_windows.h"
#include "widgets/list_box_view.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace korvana::test {

inline std::string solid_jpeg(int width, int height, std::uint8_t r, std::uint8_t g,
                              std::uint8_t b) {
    return encode_jpeg(solid_picture(width, height, r, g, b));
}

class products_test : public main_form_test {
protected:
    products_test() {
        write_config(data_folder(), "100", "80");
        std::filesystem::create_directory(native_path(data_folder() + "img"));
    }

    // Starts the program on these working copies and shows the Products tab.
    void start_with(const std::string& categories, const std::string& products) {
        write_bytes(program.file("categories.dat"), categories);
        write_bytes(program.file("products.dat"), products);
        start();
        create_secondary_windows(ui, *form);
        click_tab(form->page_products);
        ASSERT_TRUE(ui.boxes.empty());
    }

    Tproduct_form& dialog() const { return *form->product_form; }
    list_box_view& products() const { return *form->listbox_products; }
    std::vector<std::string> records() const { return lines_of(form->product_lines); }

    // The picture file of a number as the program builds its path.
    std::string picture_path(const std::string& number) const {
        return data_folder() + "/img/" + number + ".jpg";
    }
    std::vector<std::string> picture_folder_files() const {
        std::vector<std::string> names;
        for (const auto& entry :
             std::filesystem::directory_iterator(native_path(data_folder() + "img")))
            names.push_back(path_text(entry.path().filename()).value());
        std::sort(names.begin(), names.end());
        return names;
    }

    void click_entry(list_box_view& list, int row) {
        const QRect rect = list.visualRect(list.model()->index(row, 0));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, rect.center());
    }
    void select_product(int row) { click_entry(products(), row); }
    void save_products() { QTest::mouseClick(form->button_products_save, Qt::LeftButton); }

    // Runs `open`; `inside` runs once the product dialog shows, which is
    // closed afterwards if it is still open. False when it did not open.
    bool run_dialog(const std::function<void()>& open, const std::function<void()>& inside) {
        const next_modal modal([&](QWidget& window) {
            ASSERT_EQ(&window, &dialog());
            dialog().activateWindow();
            inside();
        });
        open();
        return modal.shown();
    }
    bool open_dialog(
        QPushButton* opener, const std::function<void()>& inside = [] {}) {
        return run_dialog([opener] { QTest::mouseClick(opener, Qt::LeftButton); }, inside);
    }

    // Types the text key by key (letters outside ASCII included).
    static void type_into(QLineEdit* field, const QString& text) {
        field->clear();
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }

    // Every field of the dialog filled; the category row selected.
    void fill_dialog(const QString& number, const QString& name, const QString& descr,
                     int category_row, const QString& size, const QString& price,
                     const QString& mwst) {
        Tproduct_form& d = dialog();
        type_into(d.edit_number, number);
        type_into(d.edit_name, name);
        d.memo_descr->setPlainText(descr);
        if (category_row >= 0)
            click_entry(*d.listbox_cat, category_row);
        type_into(d.edit_size, size);
        type_into(d.edit_price, price);
        type_into(d.edit_mwst, mwst);
    }
};

} // namespace korvana::test
