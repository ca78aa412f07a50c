// The Products tab's spreadsheet table: the products exported as a table
// file and read back from one, with a preview of every row first.
#include "main_form.h"

#include "catalogue/product_publishing.h"
#include "catalogue/product_table.h"
#include "catalogue/record_pair.h"
#include "dialogs/table_window.h"
#include "pictures/picture_file.h"
#include "pictures/picture_pick.h"
#include "pictures/picture_size.h"
#include "pictures/product_picture.h"
#include "platform/platform.h"
#include "platform/widget_text.h"
#include "store/files.h"
#include "widgets/list_box_view.h"

#include <QDir>

#include <exception>
#include <map>

namespace korvana {
namespace {

const std::string table_file_name = "produkte.csv";

// Where the file dialogs start: the last table's folder, else the user's
// home folder, never the shop's folder, whose files are published.
std::string table_start_folder(const Tmain_form& form) {
    return form.table_folder.empty() ? path_from_qt(QDir::homePath()) : form.table_folder;
}

// Whether the product will have a picture after the next save.
bool has_picture(const Tmain_form& form, std::string_view number) {
    return form.product_pictures.waiting(number) ||
           (names_picture_file(number) && !form.product_pictures.withdrawn(number) &&
            file_exists(picture_file_path(form.data_dir, number)));
}

// An error's lines as one line of the preview.
std::string one_line(std::string text) {
    for (char& c : text)
        if (c == '\r' || c == '\n')
            c = ' ';
    return text;
}

// The pictures the rows name, picked as the product dialog picks them; a
// row whose picture cannot be had is refused with the reason.
std::map<std::size_t, waiting_picture> pick_row_pictures(const Tmain_form& form, table_plan& plan) {
    std::map<std::size_t, waiting_picture> pictures;
    const std::optional<std::string> size_refusal =
        picture_size_refusal(form.image_width, form.image_height);
    const reduction how = form.smooth_pictures ? reduction::smooth : reduction::nearest;
    for (std::size_t i = 0; i < plan.rows.size(); ++i) {
        row_plan& row = plan.rows[i];
        if (row.verdict == row_verdict::refused || row.picture_path.empty())
            continue;
        try {
            if (size_refusal)
                throw std::runtime_error(*size_refusal);
            pending_picture picked;
            picked.hold_fitted(
                pick_picture(row.picture_path, form.image_width, form.image_height, how));
            pictures.emplace(i,
                             waiting_picture{row.record.number, picked.bytes(), row.picture_path});
        } catch (const std::exception& e) {
            refuse_row(row, "Bild: " + one_line(e.what()));
        }
    }
    return pictures;
}

// The table's categories, then its products: changed ones in place, new ones
// appended; a picture waits for the save under its product's number.
void apply_plan(Tmain_form& form, const table_plan& plan,
                std::map<std::size_t, waiting_picture>& pictures) {
    const record_pair categories{form.category_lines, *form.listbox_categories};
    for (const category_record& made : categories_to_create(plan))
        append_entry(categories, dialog_list_line(made.number, made.name),
                     join_category_record(made));
    for (std::size_t i = 0; i < plan.rows.size(); ++i) {
        const row_plan& row = plan.rows[i];
        if (row.verdict != row_verdict::added && row.verdict != row_verdict::changed)
            continue;
        if (const auto picture = pictures.find(i); picture != pictures.end())
            keep_for_publishing(form.product_pictures, form.data_dir, std::move(picture->second));
        std::string list_line = dialog_list_line(row.record.number, row.record.name);
        std::string record_line = join_product_record(row.record);
        if (row.index < 0) {
            append_entry({form.product_lines, *form.listbox_products}, std::move(list_line),
                         std::move(record_line));
            continue;
        }
        form.product_lines.put(row.index, std::move(record_line));
        form.listbox_products->put(row.index, std::move(list_line));
    }
}

} // namespace

void Tmain_form::menu_products_exportClick() {
    const std::optional<std::string> path =
        ui.save_file(this, "Produkte exportieren",
                     with_final_separator(table_start_folder(*this)) + table_file_name);
    if (!path)
        return;
    save_file(*path, write_product_table(
                         product_lines, category_lines, listbox_categories->entries(),
                         [this](std::string_view number) { return has_picture(*this, number); }));
    table_folder = folder_of(*path);
    ui.information(this, std::to_string(product_lines.count()) +
                             " Produkte stehen jetzt in der Tabelle " +
                             path_to_qt(*path).toStdString() +
                             ".\rSie können sie mit einer Tabellenkalkulation öffnen, ändern und "
                             "mit »Produkte aus Tabelle einlesen...« zurückholen.");
}

void Tmain_form::menu_products_importClick() {
    const std::optional<std::string> path =
        ui.open_file(this, "Produkte aus Tabelle einlesen", table_start_folder(*this));
    if (path)
        read_products_table(*path);
}

void Tmain_form::read_products_table(const std::string& path) {
    table_folder = folder_of(path);
    const product_table table = read_product_table(read_file(path));
    table_plan plan =
        plan_table_import(table, product_lines, listbox_categories->entries(), folder_of(path));
    std::map<std::size_t, waiting_picture> pictures = pick_row_pictures(*this, plan);
    Ttable_window window(this);
    if (!window.show_plan(path, table_reading_text(table), plan))
        return;
    std::vector<int> touched;
    for (const row_plan& row : plan.rows)
        if (row.verdict == row_verdict::changed)
            touched.push_back(row.index);
    record_products_entries(from_qt(QStringLiteral("Produkte aus Tabelle einlesen")),
                            std::move(touched), [&] { apply_plan(*this, plan, pictures); });
}

} // namespace korvana
