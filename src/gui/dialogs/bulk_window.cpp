/*
 * Asks which products to change and how, previews the effect on each product, and hands the
 * resulting plan to the caller without changing a product itself. choose is the way in: it fills
 * the lists, runs the window modally and gives back plan_ when the user accepts. Meanwhile each
 * change of an input runs update_preview, which reads the fields through chosen_which and
 * chosen_what, has plan_bulk_change work out plan_ and lets show_plan display it. The plan handed
 * over is thus the one last previewed.
 */
#include "dialogs/bulk_window.h"

#include "catalogue/records.h"
#include "platform/widget_text.h"
#include "widgets/dialog_parts.h"
#include "widgets/layout_helpers.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace korvana {
namespace {

constexpr std::string_view vat_label = "Mehrwertsteuer";

// For the program's own UTF-8 texts, such as rule labels and messages; product and category texts
// go through to_qt instead. The size is passed because a view need not end in a zero byte.
QString utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// "1 Produkt würde geändert." or "3 Produkte würden geändert.".
QString counted(std::size_t n, const QString& one, const QString& more) {
    return QString::number(n) + QStringLiteral(" ") + (n == 1 ? one : more);
}

void fill_categories(QComboBox& combo, const list_lines& categories) {
    // Entry i of the box is line i of the categories. chosen_which and chosen_what rely on this
    // when they use the current index to look up a line, so the box must not be sorted or given an
    // extra entry.
    combo.clear();
    for (int i = 0; i < categories.count(); ++i)
        combo.addItem(to_qt(categories.get(i)));
}

QTreeWidgetItem* add_row(QTreeWidgetItem& group, const product_record& product,
                         const QString& before, const QString& after) {
    // Creating the item with the group as its parent also inserts it there, and the tree deletes
    // it when it is cleared.
    return new QTreeWidgetItem(&group, {to_qt(product.number), to_qt(product.name), before, after});
}

} // namespace

Tbulk_window::Tbulk_window(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);
    setWindowTitle(QStringLiteral("Korvana - Mehrere Produkte ändern"));
    build_which();
    build_what();
    label_bulk_summary = new QLabel(this);
    label_bulk_summary->setWordWrap(true);
    listview_bulk_preview = new QTreeWidget(this);
    listview_bulk_preview->setColumnCount(4);
    listview_bulk_preview->setHeaderLabels({QStringLiteral("Nummer"), QStringLiteral("Name"),
                                            QStringLiteral("Bisher"), QStringLiteral("Neu")});
    // Lets the tree measure one row instead of all of them, which holds as long as no row gets a
    // taller content than the others.
    listview_bulk_preview->setUniformRowHeights(true);
    listview_bulk_preview->setAllColumnsShowFocus(true);
    listview_bulk_preview->setAccessibleName(QStringLiteral("Vorschau"));
    listview_bulk_preview->setColumnWidth(0, 110);
    listview_bulk_preview->setColumnWidth(1, 200);
    listview_bulk_preview->setColumnWidth(2, 130);
    // The last column takes the remaining width; it holds the new value or, for a skipped product,
    // the longer text of the reason.
    listview_bulk_preview->header()->setStretchLastSection(true);
    button_bulk_ok = new QPushButton(QStringLiteral("OK"), this);
    button_bulk_ok->setDefault(true);
    button_bulk_cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    // A focused auto-default button takes over as the default of a dialog, and Enter would then
    // cancel. Switched off, OK stays the default.
    button_bulk_cancel->setAutoDefault(false);
    // Needs every widget to exist already, since it places them all and links them in the tab
    // chain.
    lay_out();

    // The signals are connected last because building the window already sets radio buttons and
    // fills boxes, while update_preview uses the summary label, the tree and the OK button.
    // Switching between two radio buttons emits toggled from both, so the preview is then computed
    // twice, each time from scratch.
    for (QRadioButton* radio : {radio_bulk_all, radio_bulk_category, radio_bulk_found,
                                radio_bulk_price, radio_bulk_vat, radio_bulk_new_category})
        connect(radio, &QRadioButton::toggled, this, &Tbulk_window::update_preview);
    for (QComboBox* combo :
         {combo_bulk_category, combo_bulk_unit, combo_bulk_rounding, combo_bulk_new_category})
        connect(combo, &QComboBox::currentIndexChanged, this, &Tbulk_window::update_preview);
    for (QLineEdit* edit : {edit_bulk_find, edit_bulk_value, edit_bulk_vat_from, edit_bulk_vat_to})
        connect(edit, &QLineEdit::textChanged, this, &Tbulk_window::update_preview);
    connect(button_bulk_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(button_bulk_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void Tbulk_window::build_which() {
    radio_bulk_all = new QRadioButton(QStringLiteral("&Alle Produkte"), this);
    radio_bulk_category = new QRadioButton(QStringLiteral("Produkte der &Kategorie:"), this);
    combo_bulk_category = new QComboBox(this);
    combo_bulk_category->setAccessibleName(QStringLiteral("Kategorie der Produkte"));
    radio_bulk_found = new QRadioButton(QStringLiteral("Produkte, deren &Zeile enthält:"), this);
    edit_bulk_find = new_edit_field(this);
    edit_bulk_find->setAccessibleName(QStringLiteral("Gesuchter Text"));
    radio_bulk_all->setChecked(true);
}

void Tbulk_window::build_what() {
    radio_bulk_price = new QRadioButton(QStringLiteral("&Preis ändern um:"), this);
    edit_bulk_value = new_edit_field(this);
    edit_bulk_value->setAccessibleName(QStringLiteral("Änderung des Preises"));
    edit_bulk_value->setPlaceholderText(QStringLiteral("z. B. 10 oder -5,5"));
    combo_bulk_unit = new QComboBox(this);
    // The order counts: chosen_what takes index 0 as percent and the other as an amount.
    combo_bulk_unit->addItems({QStringLiteral("%"), QStringLiteral("€")});
    combo_bulk_unit->setAccessibleName(QStringLiteral("Einheit der Änderung"));
    combo_bulk_rounding = new QComboBox(this);
    // The entries follow rounding_rules one to one, so that chosen_what can use the index of the
    // box directly as an index into that table.
    for (const rounding_rule& rule : rounding_rules)
        combo_bulk_rounding->addItem(utf8(rule.label));
    combo_bulk_rounding->setAccessibleName(QStringLiteral("Runden"));
    radio_bulk_vat = new QRadioButton(QStringLiteral("&Mehrwertsteuer: Text"), this);
    edit_bulk_vat_from = new_edit_field(this);
    edit_bulk_vat_from->setAccessibleName(QStringLiteral("Bisheriger Text der Mehrwertsteuer"));
    edit_bulk_vat_from->setPlaceholderText(QStringLiteral("leer: der ganze Text"));
    edit_bulk_vat_to = new_edit_field(this);
    edit_bulk_vat_to->setAccessibleName(QStringLiteral("Neuer Text der Mehrwertsteuer"));
    radio_bulk_new_category = new QRadioButton(QStringLiteral("Kategorie &setzen auf:"), this);
    combo_bulk_new_category = new QComboBox(this);
    combo_bulk_new_category->setAccessibleName(QStringLiteral("Neue Kategorie"));
    radio_bulk_price->setChecked(true);
}

void Tbulk_window::lay_out() {
    // Adding a widget to the layout of a group box makes the box its parent. Radio buttons exclude
    // each other only among siblings, so from here on the choice of products and the choice of
    // change are independent. Moving a radio button to another box would also move it to the other
    // choice.
    auto* which = new QGroupBox(QStringLiteral("Welche Produkte"), this);
    auto* which_grid = new QGridLayout(which);
    which_grid->addWidget(radio_bulk_all, 0, 0, 1, 2);
    which_grid->addWidget(radio_bulk_category, 1, 0);
    which_grid->addWidget(combo_bulk_category, 1, 1);
    which_grid->addWidget(radio_bulk_found, 2, 0);
    which_grid->addWidget(edit_bulk_find, 2, 1);
    which_grid->setColumnStretch(1, 1);

    auto* what = new QGroupBox(QStringLiteral("Was ändern"), this);
    auto* what_grid = new QGridLayout(what);
    auto* price_row = new QHBoxLayout;
    price_row->addWidget(edit_bulk_value, 1);
    price_row->addWidget(combo_bulk_unit);
    price_row->addWidget(new QLabel(QStringLiteral("dann"), what));
    price_row->addWidget(combo_bulk_rounding);
    auto* vat_row = new QHBoxLayout;
    vat_row->addWidget(edit_bulk_vat_from, 1);
    vat_row->addWidget(new QLabel(QStringLiteral("ersetzen durch"), what));
    vat_row->addWidget(edit_bulk_vat_to, 1);
    what_grid->addWidget(radio_bulk_price, 0, 0);
    what_grid->addLayout(price_row, 0, 1);
    what_grid->addWidget(radio_bulk_vat, 1, 0);
    what_grid->addLayout(vat_row, 1, 1);
    what_grid->addWidget(radio_bulk_new_category, 2, 0);
    what_grid->addWidget(combo_bulk_new_category, 2, 1);
    what_grid->setColumnStretch(1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(button_bulk_ok);
    buttons->addWidget(button_bulk_cancel);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->addWidget(which);
    column->addWidget(what);
    column->addWidget(label_bulk_summary);
    // The stretch factor gives the preview all extra height when the window grows.
    column->addWidget(listview_bulk_preview, 1);
    column->addLayout(buttons);
    resize(720, 600);

    // A new field has to be added here too, at the place where it is seen, to be reached in the
    // visible order.
    set_tab_chain({radio_bulk_all, radio_bulk_category, combo_bulk_category, radio_bulk_found,
                   edit_bulk_find, radio_bulk_price, edit_bulk_value, combo_bulk_unit,
                   combo_bulk_rounding, radio_bulk_vat, edit_bulk_vat_from, edit_bulk_vat_to,
                   radio_bulk_new_category, combo_bulk_new_category, listview_bulk_preview,
                   button_bulk_ok, button_bulk_cancel});
}

std::optional<bulk_plan> Tbulk_window::choose(const line_list& products, const list_lines& shown,
                                              const list_lines& categories,
                                              const std::string& find_text) {
    // Both lists are held by address only until exec returns. They must stay alive and unchanged
    // until then, because the preview reads them again at each input and the plan refers to
    // products by index.
    products_ = &products;
    shown_ = &shown;
    categories_ = categories;
    {
        // Clearing and refilling would emit signals and run the preview while one box has the new
        // categories and the other still the old ones. The blockers end with this scope, and the
        // call of update_preview further down makes up for the silenced signals.
        const QSignalBlocker quiet_which(combo_bulk_category);
        const QSignalBlocker quiet_new(combo_bulk_new_category);
        const QSignalBlocker quiet_find(edit_bulk_find);
        fill_categories(*combo_bulk_category, categories_);
        fill_categories(*combo_bulk_new_category, categories_);
        set_field_text(*edit_bulk_find, find_text);
    }
    const bool any_category = categories_.count() > 0;
    // Without categories the two choices that need one are left before they are disabled below;
    // otherwise a disabled radio button would stay checked and keep deciding the plan.
    if (!any_category && !radio_bulk_all->isChecked() && radio_bulk_category->isChecked())
        radio_bulk_all->setChecked(true);
    if (!any_category && radio_bulk_new_category->isChecked())
        radio_bulk_price->setChecked(true);
    radio_bulk_category->setEnabled(any_category);
    radio_bulk_new_category->setEnabled(any_category);
    update_preview();
    edit_bulk_value->setFocus();
    // Accepting alone is not enough: a plan without changes is treated like a cancelled window, so
    // the caller never receives an empty one.
    const bool taken = exec() == QDialog::Accepted && !plan_.changes.empty();
    // Once these are null, update_preview makes no plan, so a later signal cannot reach lists the
    // caller may have dropped.
    products_ = nullptr;
    shown_ = nullptr;
    if (!taken)
        return std::nullopt;
    return std::move(plan_);
}

void Tbulk_window::enable_fields() {
    combo_bulk_category->setEnabled(radio_bulk_category->isChecked());
    edit_bulk_find->setEnabled(radio_bulk_found->isChecked());
    // The list type is spelled out because the pointers have different classes, from which a plain
    // braced list cannot deduce a common type.
    for (QWidget* w :
         std::initializer_list<QWidget*>{edit_bulk_value, combo_bulk_unit, combo_bulk_rounding})
        w->setEnabled(radio_bulk_price->isChecked());
    edit_bulk_vat_from->setEnabled(radio_bulk_vat->isChecked());
    edit_bulk_vat_to->setEnabled(radio_bulk_vat->isChecked());
    combo_bulk_new_category->setEnabled(radio_bulk_new_category->isChecked());
}

bulk_which Tbulk_window::chosen_which() const {
    bulk_which which;
    // An empty box has index -1, which must not reach categories_.get. If neither branch applies,
    // which keeps its default values.
    if (radio_bulk_category->isChecked() && combo_bulk_category->currentIndex() >= 0) {
        which.scope = bulk_scope::category;
        which.category_key = category_key_of(categories_.get(combo_bulk_category->currentIndex()));
    } else if (radio_bulk_found->isChecked()) {
        which.scope = bulk_scope::found;
        which.find_text = field_text(*edit_bulk_find);
    }
    return which;
}

// Whenever this gives nothing, problem has been set, and update_preview shows it in place of the
// summary. The price branch leaves what.field at its default; the other two set it.
std::optional<bulk_what> Tbulk_window::chosen_what(std::string& problem) const {
    bulk_what what;
    if (radio_bulk_price->isChecked()) {
        const std::optional<std::int64_t> value = parse_change_value(field_text(*edit_bulk_value));
        if (!value) {
            problem = "Geben Sie an, um wie viel sich der Preis ändert: eine Zahl mit höchstens "
                      "zwei Nachkommastellen, z. B. 10 oder -5,5 (höchstens 10000).";
            return std::nullopt;
        }
        what.step = combo_bulk_unit->currentIndex() == 0 ? price_step::percent : price_step::amount;
        what.value = *value;
        // With no selection the index is -1, which would become a huge number as std::size_t; max
        // turns it into the first rule.
        what.rounding = rounding_rules[static_cast<std::size_t>(
                                           std::max(0, combo_bulk_rounding->currentIndex()))]
                            .rounding;
    } else if (radio_bulk_vat->isChecked()) {
        what.field = bulk_field::vat;
        what.vat_from = field_text(*edit_bulk_vat_from);
        what.vat_to = field_text(*edit_bulk_vat_to);
    } else {
        what.field = bulk_field::category;
        const int chosen = combo_bulk_new_category->currentIndex();
        // Without a selection the key is empty, and the check below decides about it as about any
        // other input.
        what.category_key = chosen >= 0 ? category_key_of(categories_.get(chosen)) : std::string();
    }
    // The fields are judged together here, after they have been read one by one, so all three
    // kinds of change pass the same check.
    if (const std::optional<std::string> refusal = bulk_what_refusal(what, vat_label)) {
        problem = *refusal;
        return std::nullopt;
    }
    return what;
}

void Tbulk_window::update_preview() {
    enable_fields();
    // Cleared before the input is read, so that invalid input leaves an empty plan and a disabled
    // OK button, not the plan of the input before.
    plan_ = {};
    std::string problem;
    const std::optional<bulk_what> what = chosen_what(problem);
    if (what && products_ && shown_)
        plan_ = plan_bulk_change(*products_, *shown_, chosen_which(), *what);
    show_plan();
    // Must follow show_plan, which writes its own summary into the same label and would replace
    // the problem with the sentence that no product changes.
    if (!what)
        label_bulk_summary->setText(utf8(problem));
}

// A category key as the category's line, when a category has it.
QString Tbulk_window::shown_value(const std::string& value) const {
    // Only a change of category has keys as its values; prices and VAT texts are shown as they
    // stand in the plan.
    if (!radio_bulk_new_category->isChecked())
        return to_qt(value);
    // A key that belongs to no category gives a negative line and is shown itself, so the old
    // value of such a product remains visible.
    const int line = find_category_line(value, categories_);
    return to_qt(line >= 0 ? categories_.get(line) : value);
}

void Tbulk_window::show_plan() {
    listview_bulk_preview->clear();
    // With 3 changes and 1 skipped product the summary reads "3 Produkte würden geändert. 1
    // Produkt bleibt, wie es ist."; with no changes the first sentence is the fixed one, and
    // without skipped products the second is left out.
    const std::size_t changed = plan_.changes.size(), skipped = plan_.skipped.size();
    QString summary = changed == 0 ? QStringLiteral("Kein Produkt würde geändert.")
                                   : counted(changed, QStringLiteral("Produkt würde geändert."),
                                             QStringLiteral("Produkte würden geändert."));
    if (skipped > 0)
        summary +=
            QStringLiteral(" ") + counted(skipped, QStringLiteral("Produkt bleibt, wie es ist."),
                                          QStringLiteral("Produkte bleiben, wie sie sind."));
    label_bulk_summary->setText(summary);
    // This is what keeps the user from accepting an empty plan, including the one left by invalid
    // input.
    button_bulk_ok->setEnabled(changed > 0);
    if (changed > 0) {
        auto* group = new QTreeWidgetItem(listview_bulk_preview,
                                          {QStringLiteral("Wird geändert (%1)").arg(changed)});
        // The plan holds only indexes and values, so number and name are read from the product
        // list. products_ is not null here, because update_preview fills plan_ only when the list
        // is set.
        for (const bulk_entry& entry : plan_.changes)
            add_row(*group, split_product_record(products_->get(entry.index)),
                    shown_value(entry.before), shown_value(entry.after));
        // Spanning and expanding are settings of the tree, not of the item, so they work only once
        // the item is in it; here the constructor has put it there.
        group->setFirstColumnSpanned(true);
        group->setExpanded(true);
    }
    if (skipped > 0) {
        auto* group = new QTreeWidgetItem(listview_bulk_preview,
                                          {QStringLiteral("Nicht geändert (%1)").arg(skipped)});
        // These rows use the last two columns differently: the current value stands under "Bisher"
        // and the reason for skipping under "Neu".
        for (const bulk_skip& skip : plan_.skipped)
            add_row(*group, split_product_record(products_->get(skip.index)), to_qt(skip.value),
                    utf8(skip_reason(skip.why)));
        group->setFirstColumnSpanned(true);
        group->setExpanded(true);
    }
}

} // namespace korvana
