#include "main_form.h"

#include "platform/guard.h"
#include "widgets/list_box_view.h"
#include "widgets/multi_row_tabs.h"
#include "platform/platform.h"
#include "widgets/text_box.h"
#include "platform/widget_text.h"
#include "tabs/list_tab_ops.h"
#include "pictures/picture_size.h"

#include "import/import_steps.h"
#include "store/files.h"
#include "catalogue/records.h"
#include "store/text_rules.h"

#include <QCloseEvent>
#include <QIcon>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>

#include <filesystem>
#include <functional>
#include <optional>
#include <utility>

namespace korvana {
namespace {

// The mark of a tab with unsaved changes: a small orange dot.
QIcon unsaved_mark_icon() {
    QPixmap dot(10, 10);
    dot.fill(Qt::transparent);
    QPainter painter(&dot);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(160, 70, 0));
    painter.setBrush(QColor(240, 130, 20));
    painter.drawEllipse(QRectF(1, 1, 8, 8));
    return QIcon(dot);
}

// A chosen folder ends with a separator, so file names can be appended.
std::string with_final_separator(std::string folder) {
    constexpr char separator = static_cast<char>(std::filesystem::path::preferred_separator);
    if (folder.empty() || (folder.back() != '/' && folder.back() != '\\'))
        folder += separator;
    return folder;
}

// A change of tab made by the program runs no handler.
template <class Tabs> void show_tab(Tabs* tabs, QWidget* page) {
    const QSignalBlocker quiet(tabs);
    tabs->setCurrentWidget(page);
}

} // namespace

Tmain_form::Tmain_form(platform& ui, std::string program_dir, QWidget* parent)
    : QWidget(parent), ui(ui), program_dir(std::move(program_dir)),
      settings(this->program_dir + "config.ini") {
    build_window();
    connect_handlers();
    run_handler(&Tmain_form::FormCreate);
    track_unsaved_changes();
    track_product_faults();
    run_handler(&Tmain_form::offer_shop_lists);
}

void Tmain_form::run_handler(handler h) {
    run_guarded(ui, this, [this, h] { (this->*h)(); });
}

void Tmain_form::connect_click(QPushButton* button, handler click) {
    korvana::connect_click(button, ui, this, [this, click] { (this->*click)(); });
}

void Tmain_form::connect_save(QPushButton* button, handler save, content saved) {
    connect_marked_save(
        button,
        [this, save] {
            (this->*save)();
            return true;
        },
        saved);
}

void Tmain_form::connect_save(QPushButton* button, save_handler save, content saved) {
    connect_marked_save(
        button, [this, save] { return (this->*save)(); }, saved);
}

// A saved list is in the shop as the user wants it, loaded or not.
void Tmain_form::connect_marked_save(QPushButton* button, std::function<bool()> save,
                                     content saved) {
    connect(button, &QPushButton::clicked, this, [this, save = std::move(save), saved] {
        run_guarded(ui, this, [&] {
            if (!save())
                return;
            unsaved.clear(saved);
            unloaded.set(saved, list_state::loaded);
        });
    });
}

// Typing into a text box or any change of a list marks that content; loading
// at start-up does not.
void Tmain_form::track_unsaved_changes() {
    const std::pair<QPlainTextEdit*, content> texts[] = {{memo_welcome, content::welcome},
                                                         {memo_agb, content::agb},
                                                         {memo_impressum, content::impressum},
                                                         {memo_kontakt, content::kontakt},
                                                         {memo_versand, content::versand},
                                                         {memo_widerruf, content::widerruf},
                                                         {memo_wir, content::wir}};
    for (const auto& [memo, c] : texts)
        connect(memo, &QPlainTextEdit::textChanged, this, [this, c = c] { unsaved.mark(c); });
    connect(listbox_categories, &list_box_view::entries_changed, this,
            [this] { unsaved.mark(content::categories); });
    connect(listbox_products, &list_box_view::entries_changed, this,
            [this] { unsaved.mark(content::products); });
    connect(&unsaved, &unsaved_changes::changed, this, &Tmain_form::show_unsaved_marks);
    unsaved.clear_all();
}

// A small mark on every tab whose content has unsaved changes.
void Tmain_form::show_unsaved_marks() {
    static const QIcon mark = unsaved_mark_icon();
    const auto icon_if = [](bool unsaved) { return unsaved ? mark : QIcon(); };
    pagecontrol->setTabIcon(pagecontrol->indexOf(page_texts), icon_if(unsaved.any_text()));
    pagecontrol->setTabIcon(pagecontrol->indexOf(page_categories),
                            icon_if(unsaved.has(content::categories)));
    pagecontrol->setTabIcon(pagecontrol->indexOf(page_products),
                            icon_if(unsaved.has(content::products)));
    QWidget* const text_pages[] = {pagetext_welcome, pagetext_agb,     pagetext_impressum,
                                   pagetext_kontakt, pagetext_versand, pagetext_widerruf,
                                   pagetext_wir};
    for (std::size_t i = 0; i < std::size(text_pages); ++i)
        pagecontrol_texts->setTabIcon(pagecontrol_texts->indexOf(text_pages[i]),
                                      icon_if(unsaved.has(static_cast<content>(i))));
}

void Tmain_form::connect_handlers() {
    connect(pagecontrol, &QTabWidget::currentChanged, this,
            [this] { run_handler(&Tmain_form::pagecontrolChange); });
    connect_click(button_directory, &Tmain_form::button_directoryClick);
    connect_click(button_options_readin, &Tmain_form::button_options_readinClick);

    connect_save(button_welcome, &Tmain_form::button_welcomeClick, content::welcome);
    connect_save(button_agb, &Tmain_form::button_agbClick, content::agb);
    connect_save(button_impressum, &Tmain_form::button_impressumClick, content::impressum);
    connect_save(button_kontakt, &Tmain_form::button_kontaktClick, content::kontakt);
    connect_save(button_versand, &Tmain_form::button_versandClick, content::versand);
    connect_save(button_widerruf, &Tmain_form::button_widerrufClick, content::widerruf);
    connect_save(button_wir, &Tmain_form::button_wirClick, content::wir);

    connect(listbox_categories, &list_box_view::user_selection_changed, this,
            [this] { run_handler(&Tmain_form::listbox_categoriesClick); });
    connect(listbox_categories, &list_box_view::selection_changed, this,
            &Tmain_form::enable_category_buttons);
    connect_click(button_categories_edit, &Tmain_form::button_categories_editClick);
    connect_click(button_categories_new, &Tmain_form::button_categories_newClick);
    connect_click(button_categories_delete, &Tmain_form::button_categories_deleteClick);
    connect_click(button_categories_down, &Tmain_form::button_categories_downClick);
    connect_click(button_categories_up, &Tmain_form::button_categories_upClick);
    connect_save(button_categories_save, &Tmain_form::button_categories_saveClick,
                 content::categories);
    edit_on_double_click(*listbox_categories, *button_categories_edit);

    connect(listbox_products, &list_box_view::user_selection_changed, this,
            [this] { run_handler(&Tmain_form::listbox_productsClick); });
    connect(listbox_products, &list_box_view::selection_changed, this,
            &Tmain_form::enable_product_buttons);
    connect_click(button_products_edit, &Tmain_form::button_products_editClick);
    connect_click(button_products_new, &Tmain_form::button_products_newClick);
    connect_save(button_products_save, &Tmain_form::button_products_saveClick, content::products);
    connect_click(button_products_delete, &Tmain_form::button_products_deleteClick);
    connect_click(button_products_down, &Tmain_form::button_products_downClick);
    connect_click(button_products_up, &Tmain_form::button_products_upClick);
    edit_on_double_click(*listbox_products, *button_products_edit);
    enable_category_buttons();
    enable_product_buttons();
}

void Tmain_form::FormCreate() {
    show_tab(pagecontrol, page_start);

    data_dir = settings.read_setting("options", "dir", "");
    edit_directory->setText(path_to_qt(data_dir));
    image_width = settings.read_number_setting("image", "width", 0);
    image_height = settings.read_number_setting("image", "height", 0);
    set_field_text(*edit_options_size_width, format_integer(image_width));
    set_field_text(*edit_options_size_height, format_integer(image_height));

    const std::pair<QPlainTextEdit*, const char*> texts[] = {{memo_welcome, "welcome.dat"},
                                                             {memo_agb, "agb.dat"},
                                                             {memo_impressum, "impressum.dat"},
                                                             {memo_kontakt, "kontakt.dat"},
                                                             {memo_versand, "versand.dat"},
                                                             {memo_widerruf, "widerruf.dat"},
                                                             {memo_wir, "wir.dat"}};
    for (const auto& [memo, working_copy] : texts)
        load_on_its_own([&] { load_text_box(*memo, program_dir + working_copy); });
    load_catalogue();
}

// A working copy that cannot be loaded shows its error and leaves its box or
// list empty; the others still load, so one bad file empties nothing else.
void Tmain_form::load_on_its_own(const std::function<void()>& load) {
    run_guarded(ui, this, load);
}

void Tmain_form::load_catalogue() {
    load_on_its_own([this] {
        category_lines = load_list(content::categories);
        listbox_categories->set_entries(category_list_lines(category_lines));
    });
    load_on_its_own([this] {
        product_lines = load_list(content::products);
        listbox_products->set_entries(product_list_lines(product_lines));
    });
}

void Tmain_form::pagecontrolChange() {
    if (data_dir.empty()) {
        ui.warning(this, std::string(no_data_folder_warning));
        show_tab(pagecontrol, page_options);
    } else {
        if (!file_exists(data_dir + "welcome.js")) {
            ui.warning(this, std::string(wrong_folder_warning));
            show_tab(pagecontrol, page_options);
        }
        check_picture_size();
        show_tab(pagecontrol_texts, pagetext_welcome);
    }
    set_caption_for_tab();
}

void Tmain_form::check_picture_size() {
    const std::string width_text = field_text(*edit_options_size_width);
    const std::string height_text = field_text(*edit_options_size_height);
    if (width_text.empty() || height_text.empty()) {
        ui.warning(this, picture_size_warning);
        show_tab(pagecontrol, page_options);
        return;
    }
    const std::int32_t width = parse_integer(width_text);
    std::optional<std::string> refusal = picture_side_refusal(width);
    std::int32_t height = 0;
    if (!refusal) {
        height = parse_integer(height_text);
        refusal = picture_side_refusal(height);
    }
    if (refusal) {
        ui.warning(this, *refusal);
        show_tab(pagecontrol, page_options);
        return;
    }
    settings.write_number_setting("image", "width", width);
    settings.write_number_setting("image", "height", height);
    image_width = width;
    image_height = height;
}

void Tmain_form::set_caption_for_tab() {
    QWidget* page = pagecontrol->currentWidget();
    if (page == page_start)
        setWindowTitle(QStringLiteral("Korvana - Verwaltung"));
    else if (page == page_texts)
        setWindowTitle(QStringLiteral("Korvana - Texte"));
    else if (page == page_categories)
        setWindowTitle(QStringLiteral("Korvana - Kategorien"));
    else if (page == page_products)
        setWindowTitle(QStringLiteral("Korvana - Produkte"));
}

void Tmain_form::button_directoryClick() {
    // "C:\Programme" is the original program's start folder while no data folder
    // is set; on a system without that folder the chooser empties it.
    data_dir = settings.read_setting("options", "dir", "C:\\Programme");
    if (!ui.choose_folder(this, "Korvana-Data-Verzeichnis wählen", data_dir))
        return;
    data_dir = with_final_separator(data_dir);
    edit_directory->setText(path_to_qt(data_dir));
    settings.write_setting("options", "dir", data_dir);
}

void Tmain_form::listbox_categoriesClick() {
    enable_category_buttons();
}

void Tmain_form::listbox_productsClick() {
    enable_product_buttons();
}

// The buttons that act on the selected entry are usable exactly while one is
// selected, however the selection changed.
void Tmain_form::enable_category_buttons() {
    const bool selected = listbox_categories->selected() >= 0;
    for (QPushButton* button : {button_categories_edit, button_categories_delete,
                                button_categories_up, button_categories_down})
        button->setEnabled(selected);
}

void Tmain_form::enable_product_buttons() {
    const bool selected = listbox_products->selected() >= 0;
    for (QPushButton* button :
         {button_products_edit, button_products_delete, button_products_up, button_products_down})
        button->setEnabled(selected);
}

// The settings are written at every change and the record lists go with the
// window; unsaved texts or lists are only lost when the user says so.
bool Tmain_form::FormClose() {
    if (!unsaved.any())
        return true;
    return ui.confirm(this,
                      unsaved.closing_question(product_pictures.pictures().size()).toStdString());
}

void Tmain_form::closeEvent(QCloseEvent* event) {
    bool may_close = false;
    run_guarded(ui, this, [&] { may_close = FormClose(); });
    if (may_close)
        event->accept();
    else
        event->ignore();
}

} // namespace korvana
