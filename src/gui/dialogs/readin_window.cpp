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
        boxes_[i] = new_checkbox(QString::fromUtf8(import_steps()[i].caption.data(),
                                                   qsizetype(import_steps()[i].caption.size())),
                                 this);
    std::tie(checkbox_welcome, checkbox_products, checkbox_categories, checkbox_edit, checkbox_agb,
             checkbox_wir, checkbox_impressum, checkbox_kontakt, checkbox_versand,
             checkbox_widerruf, checkbox_pictures) = std::tuple_cat(boxes_);

    button_readin = new QPushButton(QStringLiteral("Dateien einlesen"), this);
    button_readin->setDefault(true);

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
    choices->addWidget(button_readin, 0, Qt::AlignLeft);

    auto* columns = new QHBoxLayout(this);
    columns->setContentsMargins(12, 12, 12, 12);
    columns->setSpacing(12);
    columns->addLayout(labels);
    columns->addWidget(bevel_1);
    columns->addLayout(choices, 1);

    QWidget* previous = nullptr;
    for (QWidget* next : checkboxes()) {
        if (previous)
            setTabOrder(previous, next);
        previous = next;
    }
    setTabOrder(previous, button_readin);

    resize(300, 350);
    move(200, 200);

    connect_click(button_readin, ui_, this, [this] { button_readinClick(); });
}

const std::array<QCheckBox*, import_step_count>& Treadin_window::checkboxes() const {
    return boxes_;
}

void Treadin_window::button_readinClick() {
    close();
}

} // namespace korvana
