/*
 * Runs the main window: it loads settings, texts and record lists at start-up, checks the settings
 * when the tab changes, and keeps buttons and title in step with what is shown. Button clicks, tab
 * changes and user selections go through run_handler, which turns exceptions into error boxes. The
 * constructor builds the widgets, connects them and only then runs FormCreate, since each step
 * needs the one before. The data folder and the picture size are held both in members and in the
 * settings file, and the handlers here that accept a new value update both.
 */
#include "app/main_form.h"

#include "app/guard.h"
#include "app/list_box_view.h"
#include "app/multi_row_tabs.h"
#include "app/platform.h"
#include "app/text_box.h"
#include "app/widget_text.h"

#include "store/files.h"
#include "store/records.h"
#include "store/text_rules.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>

#include <filesystem>
#include <optional>
#include <utility>

namespace korvana {
namespace {

// Both limits are inclusive: 50 and 10000 pass, 49 and 10001 are refused.
constexpr int smallest_picture_side = 50;
constexpr int largest_picture_side = 10000;

const std::string no_folder_warning = "Sie haben kein Korvana-Data-Verzeichnis angegeben!";
const std::string wrong_folder_warning = "Das gewählte Verzeichnis ist nicht korrekt!\r\r"
                                         "Beispiel für einen korrekten Verzeichnis-Pfad:\r"
                                         "'C:\\korvana_online\\data\\'";
const std::string size_warning = "Das angegebene Größe für die Produktbilder ist nicht korrekt!";

// The warning for a picture side outside 50 to 10000, or nothing.
std::optional<std::string> picture_side_refusal(std::int32_t side) {
    if (side < smallest_picture_side)
        return size_warning + "\r\rDie Bildgröße muss mindestens 50 mal 50 betragen";
    if (side > largest_picture_side)
        return size_warning + "\r\rDie Bildgröße darf höchstens 10000 mal 10000 betragen";
    return std::nullopt;
}

// A chosen folder ends with a separator, so file names can be appended.
std::string with_final_separator(std::string folder) {
    // On Windows preferred_separator is a wchar_t, so it is narrowed to fit the char string.
    constexpr char separator = static_cast<char>(std::filesystem::path::preferred_separator);
    // The empty test comes first because back() on an empty string is undefined. Either slash
    // counts as an ending, so "C:/data/" stays as it is and "C:\data" gains one separator.
    if (folder.empty() || (folder.back() != '/' && folder.back() != '\\'))
        folder += separator;
    return folder;
}

// A change of tab made by the program runs no handler.
template <class Tabs> void show_tab(Tabs* tabs, QWidget* page) {
    // The blocker lasts until the function returns. Without it, a switch made inside
    // pagecontrolChange would emit currentChanged and enter that handler again.
    const QSignalBlocker quiet(tabs);
    tabs->setCurrentWidget(page);
}

} // namespace

// The settings path is built from this->program_dir because the plain name means the parameter,
// which has already been moved from. This relies on program_dir being declared before settings in
// the class, as members are initialised in declaration order.
Tmain_form::Tmain_form(platform& ui, std::string program_dir, QWidget* parent)
    : QWidget(parent), ui(ui), program_dir(std::move(program_dir)),
      settings(this->program_dir + "config.ini") {
    build_window();
    connect_handlers();
    // FormCreate runs under the guard too, so a failure while loading shows an error box and the
    // constructor still completes.
    run_handler(&Tmain_form::FormCreate);
}

// The handler is a pointer to a member function without arguments; any signal argument has to be
// dropped by the connecting lambda.
void Tmain_form::run_handler(handler h) {
    run_guarded(ui, this, [this, h] { (this->*h)(); });
}

// The lambda takes no parameter, so the checked flag of clicked is ignored. With this as context
// object, Qt drops the connection when the window is destroyed.
void Tmain_form::connect_click(QPushButton* button, handler click) {
    connect(button, &QPushButton::clicked, this, [this, click] { run_handler(click); });
}

void Tmain_form::connect_handlers() {
    // Connected before FormCreate runs, which is why FormCreate chooses the start page through
    // show_tab and not directly.
    connect(pagecontrol, &QTabWidget::currentChanged, this,
            [this] { run_handler(&Tmain_form::pagecontrolChange); });
    connect_click(button_directory, &Tmain_form::button_directoryClick);
    connect_click(button_options_readin, &Tmain_form::button_options_readinClick);

    connect_click(button_welcome, &Tmain_form::button_welcomeClick);
    connect_click(button_agb, &Tmain_form::button_agbClick);
    connect_click(button_impressum, &Tmain_form::button_impressumClick);
    connect_click(button_kontakt, &Tmain_form::button_kontaktClick);
    connect_click(button_versand, &Tmain_form::button_versandClick);
    connect_click(button_widerruf, &Tmain_form::button_widerrufClick);
    connect_click(button_wir, &Tmain_form::button_wirClick);

    connect(listbox_categories, &list_box_view::user_selection_changed, this,
            [this] { run_handler(&Tmain_form::listbox_categoriesClick); });
    // This slot is called directly, not through run_handler, so an exception in it would not be
    // caught here. It must stay as simple as reading the selection and enabling buttons.
    connect(listbox_categories, &list_box_view::selection_changed, this,
            &Tmain_form::enable_category_buttons);
    connect_click(button_categories_edit, &Tmain_form::button_categories_editClick);
    connect_click(button_categories_new, &Tmain_form::button_categories_newClick);
    connect_click(button_categories_delete, &Tmain_form::button_categories_deleteClick);
    connect_click(button_categories_down, &Tmain_form::button_categories_downClick);
    connect_click(button_categories_up, &Tmain_form::button_categories_upClick);
    connect_click(button_categories_save, &Tmain_form::button_categories_saveClick);

    connect(listbox_products, &list_box_view::user_selection_changed, this,
            [this] { run_handler(&Tmain_form::listbox_productsClick); });
    connect(listbox_products, &list_box_view::selection_changed, this,
            &Tmain_form::enable_product_buttons);
    connect_click(button_products_edit, &Tmain_form::button_products_editClick);
    connect_click(button_products_new, &Tmain_form::button_products_newClick);
    connect_click(button_products_save, &Tmain_form::button_products_saveClick);
    connect_click(button_products_delete, &Tmain_form::button_products_deleteClick);
    connect_click(button_products_down, &Tmain_form::button_products_downClick);
    connect_click(button_products_up, &Tmain_form::button_products_upClick);
    // Sets the buttons once by hand, as no selection signal has arrived yet to do it.
    enable_category_buttons();
    enable_product_buttons();
}

// Fills the window from the settings file, the seven text files and the two record files. An
// exception ends the sequence at that point, so whatever follows stays unloaded; the catalogue
// comes last.
void Tmain_form::FormCreate() {
    show_tab(pagecontrol, page_start);

    data_dir = settings.read_setting("options", "dir", "");
    edit_directory->setText(path_to_qt(data_dir));
    // A missing size is read as 0, which lies below the minimum of 50. Once a folder is set,
    // check_picture_size therefore warns at a tab change until the user enters a valid size.
    image_width = settings.read_number_setting("image", "width", 0);
    image_height = settings.read_number_setting("image", "height", 0);
    set_field_text(*edit_options_size_width, format_integer(image_width));
    set_field_text(*edit_options_size_height, format_integer(image_height));

    // Pairs each text box with its working copy in the program folder; a further text needs only
    // another row here.
    const std::pair<QPlainTextEdit*, const char*> texts[] = {{memo_welcome, "welcome.dat"},
                                                             {memo_agb, "agb.dat"},
                                                             {memo_impressum, "impressum.dat"},
                                                             {memo_kontakt, "kontakt.dat"},
                                                             {memo_versand, "versand.dat"},
                                                             {memo_widerruf, "widerruf.dat"},
                                                             {memo_wir, "wir.dat"}};
    for (const auto& [memo, working_copy] : texts)
        load_text_box(*memo, program_dir + working_copy);

    load_catalogue();
}

// The list box entries are derived from the records just loaded, so each file is read before its
// box is filled. Changing one of the two without the other would leave the box showing entries
// that no longer match the records.
void Tmain_form::load_catalogue() {
    category_lines = load_record_lines(program_dir + "categories.dat");
    listbox_categories->set_entries(category_list_lines(category_lines));
    product_lines = load_record_lines(program_dir + "products.dat");
    listbox_products->set_entries(product_list_lines(product_lines));
}

// Acts as a gate on every tab change by the user: without a usable folder and picture size, the
// window goes back to the options page. The redirects use show_tab, so they do not start this
// handler again.
void Tmain_form::pagecontrolChange() {
    if (data_dir.empty()) {
        ui.warning(this, no_folder_warning);
        show_tab(pagecontrol, page_options);
    } else {
        // The presence of welcome.js is what marks a folder as the right one. The name is appended
        // directly, so data_dir has to end with a separator.
        if (!file_exists(data_dir + "welcome.js")) {
            ui.warning(this, wrong_folder_warning);
            show_tab(pagecontrol, page_options);
        }
        // Runs even after the folder was refused, so one tab change can bring up two warnings.
        check_picture_size();
        show_tab(pagecontrol_texts, pagetext_welcome);
    }
    // Comes last because it reads the current page, which the checks above may have changed.
    set_caption_for_tab();
}

// Works on the text in the fields, not on image_width and image_height, so whatever the user typed
// is checked and stored at the next tab change. On a refusal the settings and both members keep
// their old values.
void Tmain_form::check_picture_size() {
    const std::string width_text = field_text(*edit_options_size_width);
    const std::string height_text = field_text(*edit_options_size_height);
    if (width_text.empty() || height_text.empty()) {
        ui.warning(this, size_warning);
        show_tab(pagecontrol, page_options);
        return;
    }
    const std::int32_t width = parse_integer(width_text);
    std::optional<std::string> refusal = picture_side_refusal(width);
    std::int32_t height = 0;
    // The height is parsed only when the width has passed, so at most one size warning appears.
    // With 800 and 20 the width passes, the height gives the "mindestens 50" text and nothing is
    // saved; with 20 and 20 the height is not looked at.
    if (!refusal) {
        height = parse_integer(height_text);
        refusal = picture_side_refusal(height);
    }
    if (refusal) {
        ui.warning(this, *refusal);
        show_tab(pagecontrol, page_options);
        return;
    }
    // Reached only when both sides are in range, so a valid width is not stored beside a refused
    // height.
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
    data_dir = settings.read_setting("options", "dir", "C:\\Programme");
    if (!ui.choose_folder(this, "Korvana-Data-Verzeichnis wählen", data_dir))
        return;
    // The separator is added before the folder is shown and saved, so the value read back at the
    // next start can have file names appended as well.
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
    // A negative index means that no entry is selected; row 0 is a valid selection.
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

bool Tmain_form::FormClose() {
    // The settings are written at every change and the record lists go with
    // the window; nothing is kept open.
    return true;
}

// The window closes only if FormClose returns true. Should it throw, run_guarded shows the error,
// may_close keeps its false and the event is ignored, so the window stays open.
void Tmain_form::closeEvent(QCloseEvent* event) {
    bool may_close = false;
    run_guarded(ui, this, [&] { may_close = FormClose(); });
    if (may_close)
        event->accept();
    else
        event->ignore();
}

} // namespace korvana
