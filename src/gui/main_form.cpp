#include "main_form.h"

#include "tabs/text_rows.h"

#include "pictures/picture_size.h"
#include "platform/focus_return.h"
#include "platform/guard.h"
#include "platform/platform.h"
#include "platform/widget_text.h"
#include "tabs/list_tab_ops.h"
#include "widgets/list_box_view.h"
#include "widgets/multi_row_tabs.h"
#include "widgets/tab_bar_resize.h"
#include "widgets/text_box.h"

#include "catalogue/records.h"
#include "shop/data_folder.h"
#include "shop/program_files.h"
#include "shop/shop_file_check.h"
#include "shop/stale_saves.h"
#include "store/backup_restore.h"
#include "store/files.h"
#include "store/text_rules.h"

#include <QCloseEvent>
#include <QIcon>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>

#include <filesystem>
#include <functional>
#include <optional>
#include <utility>

namespace korvana {
namespace {

constexpr int mark_size = 10;

// The mark of a tab with unsaved changes: a small orange dot.
QIcon unsaved_mark_icon() {
    QPixmap dot(mark_size, mark_size);
    dot.fill(Qt::transparent);
    QPainter painter(&dot);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(160, 70, 0));
    painter.setBrush(QColor(240, 130, 20));
    painter.drawEllipse(QRectF(1, 1, 8, 8));
    return QIcon(dot);
}

// A change of tab made by the program runs no handler.
template <class Tabs> void show_tab(Tabs* tabs, QWidget* page) {
    const QSignalBlocker quiet(tabs);
    tabs->setCurrentWidget(page);
}

} // namespace

Tmain_form::Tmain_form(platform& ui, std::string program_dir, QWidget* parent)
    : QWidget(parent), ui(ui), program_dir(std::move(program_dir)),
      settings(this->program_dir + std::string(config_file_name)) {
    start_reading_products();
    return_focus_after_modal_windows(); // also after the dialogs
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

// Each tab marks its changes (typing into a text box, any change of a list);
// what loading at start-up marked is cleared here.
// The tab row keeps its height when a mark appears (the tab bar would reserve
// its larger default icon size), so the page does not move.
void Tmain_form::track_unsaved_changes() {
    pagecontrol->setIconSize(QSize(mark_size, mark_size));
    new tab_bar_resize(*pagecontrol);
    connect(&unsaved, &unsaved_changes::changed, this, &Tmain_form::show_unsaved_marks);
    unsaved.clear_all();
}

// A small mark on every tab whose content has unsaved changes.
void Tmain_form::show_unsaved_marks() {
    static const QIcon mark = unsaved_mark_icon();
    const auto icon_if = [](bool unsaved) { return unsaved ? mark : QIcon(); };
    // Set on the tab bar itself: the tab widget would lay out and redraw every
    // page. A tab whose mark stays as it is is left alone.
    QTabBar* tab_bar = pagecontrol->tabBar();
    const auto mark_tab = [this, tab_bar](QWidget* page, const QIcon& icon) {
        const int index = pagecontrol->indexOf(page);
        if (tab_bar->tabIcon(index).cacheKey() != icon.cacheKey())
            tab_bar->setTabIcon(index, icon);
    };
    mark_tab(page_texts, icon_if(unsaved.any_text()));
    mark_tab(page_categories, icon_if(unsaved.has(content::categories)));
    mark_tab(page_products, icon_if(unsaved.has(content::products)));
    for (const text_row& row : text_rows)
        pagecontrol_texts->setTabIcon(pagecontrol_texts->indexOf(this->*row.page),
                                      icon_if(unsaved.has(content_of(row.text))));
}

void Tmain_form::connect_handlers() {
    connect(pagecontrol, &QTabWidget::currentChanged, this,
            [this] { run_handler(&Tmain_form::pagecontrolChange); });
    connect_start_tab();
    connect_texts_tab();
    connect_categories_tab();
    connect_products_tab();
    connect_options_tab();
    connect_keys();
}

void Tmain_form::FormCreate() {
    show_tab(pagecontrol, page_start);

    load_options();
    load_on_its_own([this] { recover_interrupted_saves(); });
    remove_stale_saves(program_dir, data_dir);
    load_texts();
    load_categories();
    load_products();
    // The shop's files that hold what the working copies hold count as the
    // program's own; the offer for the others follows once the window is up.
    if (is_shop_data_folder(data_dir))
        compare_shop_with_working_copies(data_dir, program_dir);
}

// A save cut short by a crash is rolled back before anything is loaded, so
// that the shop and the working copies are those of one save; the user is
// told which save did not happen.
void Tmain_form::recover_interrupted_saves() {
    std::vector<std::string> sets;
    try {
        sets = korvana::recover_interrupted_saves(program_dir, data_dir);
    } catch (...) {
        start_reading_products(); // a rollback may have begun
        throw;
    }
    if (!sets.empty())
        start_reading_products(); // what was read ahead may be the save's
    for (const std::string& set : sets)
        ui.information(this, "Das Speichern vom " + backup_set_date(set) +
                                 " wurde unterbrochen und ist zurückgenommen: der Shop und die "
                                 "Arbeitskopien stehen wieder wie vor diesem Speichern.");
}

// A working copy that cannot be loaded shows its error and leaves its box or
// list empty; the others still load, so one bad file empties nothing else.
void Tmain_form::load_on_its_own(const std::function<void()>& load) {
    run_guarded(ui, this, load);
}

void Tmain_form::pagecontrolChange() {
    if (data_dir.empty()) {
        ui.warning(this, std::string(no_data_folder_warning));
        show_tab(pagecontrol, page_options);
    } else {
        if (!is_shop_data_folder(data_dir)) {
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
        ui.warning(this, empty_picture_size_warning());
        show_tab(pagecontrol, page_options);
        return;
    }
    const std::int32_t width = parse_picture_side(width_text);
    std::optional<std::string> refusal = picture_side_refusal(width);
    std::int32_t height = 0;
    if (!refusal) {
        height = parse_picture_side(height_text);
        refusal = picture_side_refusal(height);
    }
    if (refusal) {
        ui.warning(this, *refusal);
        show_tab(pagecontrol, page_options);
        return;
    }
    settings.write_number_setting(picture_width_setting.section, picture_width_setting.key, width);
    settings.write_number_setting(picture_height_setting.section, picture_height_setting.key,
                                  height);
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

// The settings are written at every change and the record lists go with the
// window; unsaved texts or lists are only lost when the user says so, or
// saved first when the user wants that.
bool Tmain_form::unsaved_may_be_dropped() {
    return !unsaved.any() ||
           ui.confirm(this,
                      unsaved.closing_question(product_pictures.pictures().size()).toStdString());
}

bool Tmain_form::FormClose() {
    if (!unsaved.any())
        return true;
    switch (ui.confirm_or(
        this, unsaved.closing_question(product_pictures.pictures().size()).toStdString(),
        "Alles speichern und beenden")) {
    case choice::ok:
        return true;
    case choice::other:
        return save_all();
    case choice::cancel:
        break;
    }
    return false;
}

// Each unsaved content saved as its own save button saves it, in the order of
// the tabs; a save that fails or is declined keeps its mark and ends it.
bool Tmain_form::save_all() {
    for (content c : unsaved.which()) {
        save_button_of(c)->click();
        if (unsaved.has(c))
            return false;
    }
    return !unsaved.any();
}

QPushButton* Tmain_form::save_button_of(content c) const {
    if (c == content::categories)
        return button_categories_save;
    if (c == content::products)
        return button_products_save;
    return this->*text_rows[static_cast<std::size_t>(c)].button;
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
