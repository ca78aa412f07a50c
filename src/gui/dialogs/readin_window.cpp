/*
 * Lets the user tick which import steps are to run and hands the choice back as one flag per step.
 * Boxes, captions, the present flags and the remembered ticks share one index, the position of the
 * step in import_steps(). choose() draws the boxes from the remembered ticks, runs the dialog and,
 * when it is accepted, stores the new ticks for the next call.
 */
#include "dialogs/readin_window.h"

#include "import/import_steps.h"
#include "platform/guard.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <tuple>

namespace korvana {
namespace {

QLabel* new_label(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QString caption_of(const import_step& step) {
    // The length is passed along, so the caption needs no terminating zero.
    return QString::fromUtf8(step.caption.data(), qsizetype(step.caption.size()));
}

// Starts ticked, in step with wanted_, which the constructor fills with true.
QCheckBox* new_checkbox(const QString& text, QWidget* parent) {
    auto* box = new QCheckBox(text, parent);
    box->setChecked(true);
    return box;
}

} // namespace

Treadin_window::Treadin_window(platform& ui, QWidget* parent) : QDialog(parent), ui_(ui) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);
    setWindowTitle(QStringLiteral("Dateien auswählen"));

    label_a = new_label(QStringLiteral("Dateien auswählen:"), this);
    label_b = new_label(QStringLiteral("welche neu ein-"), this);
    label_c = new_label(QStringLiteral("gelesen werden"), this);
    label_d = new_label(QStringLiteral("sollen:"), this);

    bevel_1 = new QFrame(this);
    bevel_1->setFrameShape(QFrame::VLine);
    bevel_1->setFrameShadow(QFrame::Sunken);

    for (std::size_t i = 0; i < boxes_.size(); ++i)
        boxes_[i] = new_checkbox(caption_of(import_steps()[i]), this);
    wanted_.fill(true);
    // Gives the boxes their names by position: the first name gets the box of step 0, and so on.
    // The order here must follow import_steps(), or a name would point to another step's box; a
    // differing number of names does not compile.
    std::tie(checkbox_welcome, checkbox_products, checkbox_categories, checkbox_edit, checkbox_agb,
             checkbox_wir, checkbox_impressum, checkbox_kontakt, checkbox_versand,
             checkbox_widerruf, checkbox_pictures) = std::tuple_cat(boxes_);

    button_readin = new QPushButton(QStringLiteral("Dateien einlesen"), this);
    button_readin->setDefault(true);
    button_cancel = new QPushButton(QStringLiteral("Abbrechen"), this);

    // The four labels read as one text.
    auto* labels = new QVBoxLayout;
    labels->setSpacing(0);
    for (QLabel* label : {label_a, label_b, label_c, label_d})
        labels->addWidget(label);
    labels->addStretch();

    auto* choices = new QVBoxLayout;
    choices->setSpacing(8);
    for (QCheckBox* box : checkboxes())
        choices->addWidget(box);
    choices->addStretch();

    auto* columns = new QHBoxLayout;
    columns->setSpacing(12);
    columns->addLayout(labels);
    columns->addWidget(bevel_1);
    columns->addLayout(choices, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(button_readin);
    buttons->addWidget(button_cancel);

    auto* window = new QVBoxLayout(this);
    window->setContentsMargins(12, 12, 12, 12);
    window->setSpacing(12);
    window->addLayout(columns, 1);
    window->addLayout(buttons);

    // Chains the boxes pair by pair in step order; after the loop `previous` is the last box, from
    // which the chain goes on to the buttons.
    QWidget* previous = nullptr;
    for (QWidget* next : checkboxes()) {
        if (previous)
            setTabOrder(previous, next);
        previous = next;
    }
    setTabOrder(previous, button_readin);
    setTabOrder(button_readin, button_cancel);

    resize(300, 350);
    move(200, 200);

    connect_click(button_readin, ui_, this, [this] { button_readinClick(); });
    connect_click(button_cancel, ui_, this, [this] { button_cancelClick(); });
}

const std::array<QCheckBox*, import_step_count>& Treadin_window::checkboxes() const {
    return boxes_;
}

// A missing step's box shows no tick and cannot get one; the user's tick
// comes back once its file is there again.
void Treadin_window::show_present(const import_selection& present) {
    // Each caption is built afresh from the step, so " (fehlt)" neither piles up nor stays once
    // the file is back. A step with wanted_ true and present false shows unticked; with present
    // true at the next call it is ticked again, as wanted_ was not changed here.
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
        QString caption = caption_of(import_steps()[i]);
        if (!present[i])
            caption += QStringLiteral(" (fehlt)");
        boxes_[i]->setText(caption);
        boxes_[i]->setEnabled(present[i]);
        boxes_[i]->setChecked(present[i] && wanted_[i]);
    }
}

// A cancelled choice leaves the ticks as they were.
std::optional<import_selection> Treadin_window::choose(const import_selection& present) {
    show_present(present);
    if (exec() != QDialog::Accepted) {
        // wanted_ still holds the state from before the dialog, so drawing from it undoes the
        // ticks made in the cancelled round.
        show_present(present);
        return std::nullopt;
    }
    // Accepting with no box ticked returns a selection that is false throughout, which the caller
    // can tell from the empty optional of a cancel.
    import_selection selection{};
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
        selection[i] = present[i] && boxes_[i]->isChecked();
        // A missing step's box is unticked by the window and not by the user, so its state must
        // not overwrite the remembered tick.
        if (present[i])
            wanted_[i] = selection[i];
    }
    return selection;
}

// Ends exec() with Accepted; the boxes are read afterwards in choose().
void Treadin_window::button_readinClick() {
    accept();
}

// Ends exec() like Escape does, so choose() takes its cancel path.
void Treadin_window::button_cancelClick() {
    reject();
}

} // namespace korvana
