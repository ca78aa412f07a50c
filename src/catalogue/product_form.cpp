/*
 * Builds the product dialog at fixed pixel positions: text fields and the category list on the
 * left, the picture with its path on the right. The constructor creates and names the widgets,
 * sets the tab order and connects the buttons, leaving both action buttons hidden. open_for then
 * sets the caption and hands both buttons to show_dialog_mode for the chosen mode, so it has to
 * run before the dialog is shown.
 */
#include "catalogue/product_form.h"

#include "app/guard.h"
#include "app/list_box_view.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace korvana {
namespace {

// Left column: labels, then the fields beside them.
constexpr int label_x = 12;
// Labels end at 12 + 104 = 116, 4 pixels before the fields at 120. The fields end at 120 + 194 =
// 314, clear of the picture group at 325, so a wider column means moving the right side too.
constexpr int label_width = 104;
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
    // The box ends at 72 + 90 = 162, leaving 10 pixels before the category row at 172. Rows are
    // placed by hand, so a change in height means shifting all rows below.
    memo_descr->setGeometry(field_x, 72, field_width, 90);
    memo_descr->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo_descr->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo_descr->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // There is no horizontal scroll bar, so a word longer than the line has to break anywhere to
    // stay visible.
    memo_descr->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Tab moves on to the next field; otherwise it would insert a tab character and the keyboard
    // user could not leave the box with it.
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
    // Raised from 22 to 26 pixels to match the height of the button beside it.
    label_image->resize(label_width, 26);
    button_image = new QPushButton(QStringLiteral("Bild wählen..."), this);
    button_image->setGeometry(field_x, 372, 110, 26);
    name_field(*label_image, *button_image, Qt::Key_I);

    // Right column: the picture with its path, "Bild benutzen", the action.
    image_box = new QGroupBox(QStringLiteral("Neu skaliertes Bild für den Shop"), this);
    image_box->setGeometry(325, 8, 305, 324);
    // The parent is the group box, so the coordinates count from its corner: the picture starts at
    // 325 + 8 = 333 in the dialog, the same x as the checkbox below.
    image = new QLabel(image_box);
    image->setGeometry(8, 24, 289, 257);
    image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The picture appears at its own pixel size from the top left; a larger one is cut off, not
    // shrunk.
    image->setScaledContents(false);
    image->setAccessibleName(QStringLiteral("Bild"));
    edit_image = new_edit_field(image_box);
    edit_image->setGeometry(8, 290, 289, line_height);
    edit_image->setReadOnly(true);
    edit_image->setAccessibleName(QStringLiteral("Bilddatei"));
    // palette() gives a copy, so the changed colour takes effect only through setPalette. The
    // field takes the button colour as its background to show that it cannot be edited.
    QPalette grey = edit_image->palette();
    grey.setColor(QPalette::Base, grey.color(QPalette::Button));
    edit_image->setPalette(grey);

    checkbox_image = new QCheckBox(QStringLiteral("Bild benutzen"), this);
    checkbox_image->setGeometry(333, 342, 160, line_height);
    checkbox_image->setChecked(true);

    // The two action buttons share one place; an opening shows one of them.
    button_edit = new QPushButton(QStringLiteral("Produkt editieren"), this);
    button_new = new QPushButton(QStringLiteral("Produkt erstellen"), this);
    for (QPushButton* button : {button_edit, button_new}) {
        // The right edge, 470 + 160 = 630, lines up with that of the picture group, 325 + 305.
        button->setGeometry(470, 374, 160, 30);
        button->hide();
    }

    // The path field comes last, after the actions, as it is read-only.
    QWidget* order[] = {edit_number,    edit_name,   memo_descr, listbox_cat,
                        edit_size,      edit_price,  edit_mwst,  button_image,
                        checkbox_image, button_edit, button_new, edit_image};
    // Each call places one widget behind its predecessor, so the pairs have to be set from front
    // to back to form one chain. Starting at 1 keeps i - 1 inside the array.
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

void Tproduct_form::button_editClick() {}

void Tproduct_form::button_newClick() {}

void Tproduct_form::button_imageClick() {}

} // namespace korvana
