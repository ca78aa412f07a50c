/*
 * Creates or edits one product, including the picture for its shop page. Both action buttons lead
 * to run_action, which checks the fields, builds the record, readies the picture and only then
 * changes the opener's lists and closes. The opener's lists, picture settings and waiting pictures
 * come through served(), which throws when they have not been set. A picture enters the box by
 * being picked, loaded from the shop or taken from those still waiting; each way has to keep
 * current_picture, the path in edit_image and the visible image in step, because publishing takes
 * the bytes from the first and the path from the second.
 */
#include "dialogs/product_form.h"

#include "catalogue/price_forms.h"
#include "catalogue/product_publishing.h"
#include "catalogue/record_checks.h"
#include "catalogue/record_pair.h"
#include "catalogue/records.h"
#include "pictures/picture_file.h"
#include "pictures/picture_pick.h"
#include "pictures/picture_size.h"
#include "platform/guard.h"
#include "platform/platform.h"
#include "platform/widget_text.h"
#include "store/error.h"
#include "store/memo_text.h"
#include "store/text_rules.h"
#include "widgets/list_box_view.h"
#include "widgets/picture_image.h"
#include "widgets/text_box.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <optional>
#include <utility>

namespace korvana {
namespace {

const std::string unfit_number_warning =
    "Die Produktnummer kann nicht als Name der Bilddatei dienen.\r\r"
    "Für ein Produkt mit Bild darf die Nummer nicht leer sein, keines der Zeichen "
    "< > : \" / \\ | ? * und kein Steuerzeichen enthalten und nicht auf einen Punkt oder ein "
    "Leerzeichen enden. Sie darf auch kein Gerätename von Windows sein (CON, PRN, AUX, NUL, "
    "COM1 bis COM9, LPT1 bis LPT9), auch nicht mit einer Endung wie \"NUL.txt\".\r\r"
    "Ändern Sie die Nummer oder nehmen Sie den Haken bei \"Bild benutzen\" heraus.";
// Pairs of a shown name and its patterns, parted by "|"; several patterns of one pair are parted
// by ";".
const std::string picture_filter = "JPG-Dateien (*.jpg;*.jpeg)|*.jpg;*.jpeg|Alle Dateien|*.*";
const std::string picture_extension = "*.jpg";

// Left column: labels, then the fields beside them.
constexpr int label_x = 12;
constexpr int label_width = 104;
// Labels end at 12 + 104 = 116, which leaves 4 pixels before the fields. The fields end at 120 +
// 194 = 314, short of the picture group at 325, so a wider field would run into that group.
constexpr int field_x = 120;
constexpr int field_width = 194;
constexpr int line_height = 22;

QLabel* new_label(const QString& text, int y, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(label_x, y, label_width, line_height);
    return label;
}

QLineEdit* new_field(int y, QWidget* parent) {
    auto* field = new_edit_field(parent);
    field->setGeometry(field_x, y, field_width, line_height);
    return field;
}

} // namespace

Tproduct_form::Tproduct_form(platform& ui, QWidget* parent) : QDialog(parent), ui_(ui) {
    set_up_fixed_dialog(*this, QStringLiteral("Korvana - Produkt xxx"), 642, 416);

    label_number = new_label(QStringLiteral("Produktnummer:"), 12, this);
    edit_number = new_field(12, this);
    name_field(*label_number, *edit_number, Qt::Key_P);

    label_name = new_label(QStringLiteral("Name:"), 42, this);
    edit_name = new_field(42, this);
    name_field(*label_name, *edit_name, Qt::Key_N);

    label_descr = new_label(QStringLiteral("Beschreibung:"), 72, this);
    memo_descr = new QPlainTextEdit(this);
    memo_descr->setGeometry(field_x, 72, field_width, 90);
    // With the bar always there, the width for wrapping stays the same when the text grows beyond
    // the box.
    memo_descr->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo_descr->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo_descr->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memo_descr->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Otherwise Tab would be typed into the description, and the keyboard could not move on to the
    // category with it.
    memo_descr->setTabChangesFocus(true);
    name_field(*label_descr, *memo_descr, Qt::Key_B);

    label_cat = new_label(QStringLiteral("Kategorie:"), 172, this);
    listbox_cat = new list_box_view(this);
    listbox_cat->setGeometry(field_x, 172, field_width, 90);
    name_field(*label_cat, *listbox_cat, Qt::Key_K);

    label_size = new_label(QStringLiteral("Maß:"), 272, this);
    edit_size = new_field(272, this);
    name_field(*label_size, *edit_size, Qt::Key_M);

    label_price = new_label(QStringLiteral("Preis:"), 302, this);
    edit_price = new_field(302, this);
    name_field(*label_price, *edit_price, Qt::Key_R);

    label_mwst = new_label(QStringLiteral("Mehrwertsteuer:"), 332, this);
    edit_mwst = new_field(332, this);
    name_field(*label_mwst, *edit_mwst, Qt::Key_W);

    label_image = new_label(QStringLiteral("Bild:"), 372, this);
    // Overrides the usual height of 22, so that the label is as tall as the button beside it.
    label_image->resize(label_width, 26);
    button_image = new QPushButton(QStringLiteral("Bild wählen..."), this);
    button_image->setGeometry(field_x, 372, 110, 26);
    name_field(*label_image, *button_image, Qt::Key_I);

    // Right column: the picture with its path, "Bild benutzen", the action.
    image_box = new QGroupBox(QStringLiteral("Neu skaliertes Bild für den Shop"), this);
    image_box->setGeometry(325, 8, 305, 324);
    image = new QLabel(image_box);
    // The width leaves 8 pixels on both sides of the group: 8 + 289 + 8 = 305. show_picture takes
    // this size as the limit for what it copies.
    image->setGeometry(8, 24, 289, 257);
    image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    image->setScaledContents(false);
    image->setAccessibleName(QStringLiteral("Bild"));
    edit_image = new_edit_field(image_box);
    edit_image->setGeometry(8, 290, 289, line_height);
    edit_image->setReadOnly(true);
    edit_image->setAccessibleName(QStringLiteral("Bilddatei"));
    // A read-only field keeps the white of an editable one in many styles; the button colour shows
    // that nothing can be typed here.
    QPalette grey = edit_image->palette();
    grey.setColor(QPalette::Base, grey.color(QPalette::Button));
    edit_image->setPalette(grey);

    checkbox_image = new QCheckBox(QStringLiteral("Bild benutzen"), this);
    checkbox_image->setGeometry(333, 342, 160, line_height);
    // Ticked from the start, so picking a picture is enough to use it. Without a path in
    // edit_image the tick has no effect, as picture_wanted asks for both.
    checkbox_image->setChecked(true);

    // The two action buttons share one place; an opening shows one of them.
    button_edit = new QPushButton(QStringLiteral("Produkt editieren"), this);
    button_new = new QPushButton(QStringLiteral("Produkt erstellen"), this);
    for (QPushButton* button : {button_edit, button_new}) {
        button->setGeometry(470, 374, 160, 30);
        button->hide();
    }

    // The order follows the form, not the order of creation, with the read-only path last. Both
    // action buttons are in the chain because Tab passes over the hidden one.
    QWidget* order[] = {edit_number,    edit_name,   memo_descr, listbox_cat,
                        edit_size,      edit_price,  edit_mwst,  button_image,
                        checkbox_image, button_edit, button_new, edit_image};
    // Each call places one widget behind its predecessor, so the pairs have to be set from front
    // to back.
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect_click(button_edit, ui_, this, [this] { button_editClick(); });
    connect_click(button_new, ui_, this, [this] { button_newClick(); });
    connect_click(button_image, ui_, this, [this] { button_imageClick(); });
}

void Tproduct_form::open_for(dialog_mode mode) {
    show_dialog_mode(*this, mode, *button_new, *button_edit,
                     mode == dialog_mode::create ? QStringLiteral("Korvana - Produkt erstellen")
                                                 : QStringLiteral("Korvana - Produkt editieren"));
}

// The actions go through here instead of reading served_ themselves, so a dialog without an
// opener's data ends in a clear error and not in an access to nothing.
const Tproduct_form::products_served& Tproduct_form::served() const {
    if (!served_)
        throw error(error_kind::other, "Das Produktfenster gehört zu keinem Hauptfenster.");
    return *served_;
}

void Tproduct_form::button_editClick() {
    run_action(dialog_mode::edit);
}

void Tproduct_form::button_newClick() {
    run_action(dialog_mode::create);
}

// The checks come first, and the picture to publish is made ready before
// the lists change, so a picture that cannot be had leaves them as they were.
// The picture waits for the Products tab's save, under the dialog's number;
// a renumbered product's old picture goes with that save.
void Tproduct_form::run_action(dialog_mode mode) {
    if (const std::vector<QWidget*> missing = missing_fields(); !missing.empty()) {
        refuse_incomplete(ui_, *this, missing);
        return;
    }
    const products_served& owner = served();
    const record_pair products{owner.records, owner.box};
    // The stored record is copied before anything is replaced: its price decides whether to ask
    // about the typed one, and its number is needed afterwards to release the old picture. It
    // stays empty for a new product.
    std::optional<product_record> old;
    if (mode == dialog_mode::edit) // the index error first
        old = split_product_record(owner.records.get(owner.box.selected()));
    // Only valid after missing_fields found nothing, since it reads the selected category.
    const product_record record = typed_record();
    if (!may_store(record, owner.records, mode == dialog_mode::edit ? owner.box.selected() : -1))
        return;
    std::optional<waiting_picture> picture;
    // The price question comes last, so nobody confirms a price only to be refused for the
    // picture. Prices are compared as text: "5,0" typed over a stored "5,00" counts as changed and
    // goes to price_taken. A new product has no old price, so its price goes there as well.
    if (!picture_to_publish(record.number, picture) ||
        (!(old && old->price == record.price) && !price_taken(record.price)))
        return;
    if (picture)
        keep_for_publishing(owner.pictures, owner.data_dir, std::move(*picture));
    std::string list_line = dialog_list_line(record.number, record.name);
    std::string record_line = join_product_record(record);
    if (mode == dialog_mode::create) {
        append_entry(products, std::move(list_line), std::move(record_line));
        button_new->hide();
    } else {
        replace_selected(products, std::move(list_line), std::move(record_line));
        // Changing only the case, such as "ab1" to "AB1", keeps the picture under the same folded
        // number, so nothing is released. The call follows the replacement, so the records it gets
        // no longer hold the old number for this product.
        if (fold_case(old->number) != fold_case(record.number))
            release_picture(owner.pictures, owner.records, old->number);
        button_edit->hide();
    }
    accept();
}

// Returns the empty fields in the order of the form. The number has a test of its own; a text
// field holding only spaces counts as filled. The picture is not listed, because a product may go
// without one.
std::vector<QWidget*> Tproduct_form::missing_fields() const {
    const std::pair<QWidget*, bool> fields[] = {
        {edit_number, number_is_missing(field_text(*edit_number))},
        {edit_name, edit_name->text().isEmpty()},
        {memo_descr, memo_descr->toPlainText().isEmpty()},
        {listbox_cat, listbox_cat->selected() < 0},
        {edit_size, edit_size->text().isEmpty()},
        {edit_price, edit_price->text().isEmpty()},
        {edit_mwst, edit_mwst->text().isEmpty()}};
    std::vector<QWidget*> missing;
    for (const auto& [field, empty] : fields)
        if (empty)
            missing.push_back(field);
    return missing;
}

product_record Tproduct_form::typed_record() const {
    // The values must stand in the order of the record's members. The category is stored as the
    // key taken from its list line, not as a row, and the row must be valid: with nothing selected
    // it would be negative.
    return {field_text(*edit_number),
            field_text(*edit_name),
            join_memo_lines(text_box_lines(*memo_descr)),
            category_key_of(listbox_cat->get(listbox_cat->selected())),
            field_text(*edit_size),
            field_text(*edit_price),
            field_text(*edit_mwst)};
}

// `own` is the row of the product being edited, which may keep its number, or -1 for a new one.
bool Tproduct_form::may_store(const product_record& record, const line_list& products, int own) {
    const std::string labels[] = {field_name(*edit_number), field_name(*edit_name),
                                  field_name(*memo_descr),  field_name(*listbox_cat),
                                  field_name(*edit_size),   field_name(*edit_price),
                                  field_name(*edit_mwst)};
    // Each label has to stand beside its own value, because the refusal is worded from these
    // pairs.
    const labelled_text fields[] = {{labels[0], record.number}, {labels[1], record.name},
                                    {labels[2], record.descr},  {labels[3], record.cat},
                                    {labels[4], record.size},   {labels[5], record.price},
                                    {labels[6], record.mwst}};
    std::optional<std::string> refusal = separator_refusal(fields);
    const product_fault_counts* counts = served().faults;
    // The counts serve as a quick test before the search through the products. A "no" from
    // may_have_number skips the search, so it must be certain; a "yes" only leads to
    // product_number_refusal, which decides. Without counts the search is done whenever the
    // separator check passes.
    if (!refusal && (!counts || counts->may_have_number(record.number)))
        refusal = product_number_refusal(products, record.number, own);
    if (refusal)
        ui_.warning(this, *refusal);
    return !refusal;
}

// A typed price in none of the shop's forms is asked about once, after
// every other check (an edit that keeps the stored price asks nothing);
// Cancel leaves the dialog open at the price.
bool Tproduct_form::price_taken(const std::string& price_text) {
    if (parse_price(price_text) || ui_.confirm(this, unusual_price_question(price_text)))
        return true;
    // Selecting the whole price lets the next key replace it.
    edit_price->setFocus(Qt::OtherFocusReason);
    edit_price->selectAll();
    return false;
}

bool Tproduct_form::picture_wanted() const {
    return !edit_image->text().isEmpty() && checkbox_image->isChecked();
}

// The result says whether the action may go on, not whether there is a picture: true with
// `picture` left empty means there is nothing to publish, false means the user was warned and the
// dialog stays open.
bool Tproduct_form::picture_to_publish(const std::string& number,
                                       std::optional<waiting_picture>& picture) {
    if (!picture_wanted())
        return true;
    // The number becomes the name of the picture file, so this stricter rule applies only when a
    // picture is used; without one, such a number is not refused here.
    if (!names_picture_file(number)) {
        ui_.warning(this, unfit_number_warning);
        return false;
    }
    picture = waiting_picture{number, current_picture.bytes(), path_from_qt(edit_image->text())};
    return true;
}

// A failed pick leaves no picture behind: neither a pending one nor its path
// nor what the box showed.
void Tproduct_form::button_imageClick() {
    const products_served& owner = served();
    // Checked before the file dialog opens, so the user does not choose a file in vain when the
    // configured size cannot be used.
    if (const std::optional<std::string> refusal =
            picture_size_refusal(owner.image_width, owner.image_height)) {
        ui_.warning(this, *refusal);
        return;
    }
    const std::optional<std::string> path =
        ui_.open_picture(this, picture_filter, picture_extension, jpeg_look);
    // Cancelling the choice comes before the clearing below, so the earlier picture stays in use.
    if (!path)
        return;
    current_picture.clear();
    edit_image->setText(path_to_qt(*path));
    try {
        picture fitted =
            pick_picture(*path, owner.image_width, owner.image_height, owner.picture_reduction);
        // Shown before it is handed over, because the move leaves `fitted` without its contents.
        show_picture(fitted);
        current_picture.hold_fitted(std::move(fitted));
    } catch (...) {
        // current_picture was cleared before the attempt, so only the box and the path are left to
        // empty. With no path picture_wanted is false, and the product can still be stored without
        // a picture. The error goes on to the caller.
        clear_picture_box();
        throw;
    }
}

// A damaged file is shown as far as it decodes and kept as it is.
void Tproduct_form::show_stored_picture(const std::string& path) {
    const stored_picture stored = load_product_picture(current_picture, path);
    show_picture(stored.shown);
    // The path is set only once the picture has been loaded, so a load that throws does not put a
    // new path in the field.
    edit_image->setText(path_to_qt(path));
    if (stored.damaged)
        ui_.warning(this, damaged_stored_picture_warning(path));
}

void Tproduct_form::show_waiting_picture(const waiting_picture& waiting) {
    // Shows the bytes that wait for the save, so the box matches what will be published, and loads
    // them into current_picture, from which a further action takes them again.
    show_picture(load_picture_bytes(current_picture, waiting.bytes, waiting.source_path).shown);
    edit_image->setText(path_to_qt(waiting.source_path));
}

// Leaves current_picture alone. Emptying the path is what keeps its bytes from being published,
// since picture_wanted tests the path.
void Tproduct_form::clear_picture_box() {
    image->clear();
    edit_image->clear();
}

// Only the part the box can show is copied.
void Tproduct_form::show_picture(const picture& p) {
    // The label does not scale, so a picture of 600 by 400 is shown at its own size and cut to at
    // most 289 by 257 pixels. The bytes to publish are not affected.
    image->setPixmap(QPixmap::fromImage(picture_image(p, image->size())));
}

} // namespace korvana
