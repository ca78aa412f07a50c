#pragma once
// The main window: five tabs (Start, Texte, Kategorien, Produkte, Optionen),
// the settings and the two record lists. The frame lives in main_form.cpp;
// each tab's layout and handlers (its loading and connections too) live side
// by side in tabs/<tab>_tab_layout.cpp and tabs/<tab>_tab.cpp.

#include "catalogue/fault_counts.h"
#include "catalogue/list_history.h"
#include "catalogue/records.h"
#include "pictures/picture_changes.h"
#include "store/line_list.h"
#include "store/settings.h"
#include "unloaded_lists.h"
#include "unsaved_changes.h"

#include <QSize>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <future>
#include <string>
#include <vector>

class QCloseEvent;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QRadioButton;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPoint;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace korvana {

class list_box_view;
class list_find_field;
struct catalogue_list;
enum class list_operation;
enum class shop_text;
class multi_row_tabs;
class platform;
class Tcategorie_form;
class Tproduct_form;
class Treadin_window;
class Trestore_window;
class Tcheck_window;
class Tbulk_window;
struct check_input;
struct finding_place;

inline constexpr QSize main_window_size{492, 376 + 168};

class Tmain_form : public QWidget {
    Q_OBJECT
public:
    // `program_dir` is the program's folder with a final separator; it holds
    // config.ini and the nine working copies. Runs the start-up loading.
    Tmain_form(platform& ui, std::string program_dir, QWidget* parent = nullptr);

    platform& ui;
    const std::string program_dir;

    // The data folder (a path); file names are appended to it directly.
    std::string data_dir;
    // The folder last chosen for an import in this run; the next import's
    // chooser starts there.
    std::string import_folder;
    // The folder of the last table file exported or read in this run.
    std::string table_folder;
    std::int32_t image_width = 0;
    std::int32_t image_height = 0;
    // Pictures made smaller are reduced smoothly ([image] smooth=1).
    bool smooth_pictures = false;
    settings_file settings;
    line_list category_lines;
    line_list product_lines;
    // The products' working copy, read while the window is being built.
    std::future<record_file> products_ahead;
    // The product pictures that wait for the Products tab's save.
    picture_changes product_pictures;
    // What has changed since the last save or start; closing asks about it.
    unsaved_changes unsaved;
    // The record lists that start-up did not load.
    unloaded_lists unloaded;
    // The undo history of each list tab, from loading on.
    list_history category_history;
    list_history product_history;
    // The products' faults for the warning marks, kept by the lists' steps;
    // read through faults(), which takes a count still running first.
    product_fault_counts product_faults;
    std::future<product_fault_counts> product_faults_ahead;
    product_fault_counts& faults();

    // The product record lines were changed apart from the Products tab's
    // list (a category's new number): marks them unsaved, renews the marks.
    void product_records_changed();

    // The record list of a list tab with its list box (and pictures).
    catalogue_list catalogue_of(content list);

    // Created by the program's entry; null until then.
    Tproduct_form* product_form = nullptr;
    Tcategorie_form* categorie_form = nullptr;
    Treadin_window* readin_window = nullptr;
    Trestore_window* restore_window = nullptr;
    // Made at the first "Shop prüfen".
    Tcheck_window* check_window = nullptr;
    // Made at the first "Mehrere Produkte ändern...".
    Tbulk_window* bulk_window = nullptr;

    QTabWidget* pagecontrol;

    // Start
    QWidget* page_start;
    QLabel* image;
    QFrame* bevel_1;
    QLabel* label_start_a;
    QLabel* label_start_b;
    QLabel* label_start_c;
    QLabel* label_start_d;
    QLabel* label_start_e;
    QLabel* label_start_f;
    QLabel* label_start_g;
    QLabel* label_start_version; // the program's version, at the bottom
    QPushButton* button_start_shop;
    QPushButton* button_start_publish;
    QPushButton* button_start_check;

    // Texte
    QWidget* page_texts;
    multi_row_tabs* pagecontrol_texts;
    QWidget* pagetext_welcome;
    QLabel* label_pagetext_welcome;
    QLabel* label_pagetext_welcome_html;
    QFrame* bevel_pagetext_welcome;
    QPlainTextEdit* memo_welcome;
    QPushButton* button_welcome;
    QWidget* pagetext_agb;
    QLabel* label_pagetext_agb;
    QLabel* label_pagetext_agb_html;
    QFrame* bevel_pagetext_agb;
    QPlainTextEdit* memo_agb;
    QPushButton* button_agb;
    QWidget* pagetext_impressum;
    QLabel* label_pagetext_impressum;
    QLabel* label_pagetext_impressum_html;
    QFrame* bevel_pagetext_impressum;
    QPlainTextEdit* memo_impressum;
    QPushButton* button_impressum;
    QWidget* pagetext_kontakt;
    QLabel* label_pagetext_kontakt;
    QLabel* label_pagetext_kontakt_html;
    QFrame* bevel_pagetext_kontakt;
    QPlainTextEdit* memo_kontakt;
    QPushButton* button_kontakt;
    QWidget* pagetext_versand;
    QLabel* label_pagetext_versand;
    QLabel* label_pagetext_versand_html;
    QFrame* bevel_pagetext_versand;
    QPlainTextEdit* memo_versand;
    QPushButton* button_versand;
    QWidget* pagetext_widerruf;
    QLabel* label_pagetext_widerruf;
    QLabel* label_pagetext_widerruf_html;
    QFrame* bevel_pagetext_widerruf;
    QPlainTextEdit* memo_widerruf;
    QPushButton* button_widerruf;
    QWidget* pagetext_wir;
    QLabel* label_pagetext_wir;
    QLabel* label_pagetext_wir_html;
    QFrame* bevel_pagetext_wir;
    QPlainTextEdit* memo_wir;
    QPushButton* button_wir;

    // Kategorien
    QWidget* page_categories;
    QLabel* label_categories_a;
    list_box_view* listbox_categories;
    QPushButton* button_categories_edit;
    QPushButton* button_categories_new;
    QPushButton* button_categories_delete;
    QPushButton* button_categories_down;
    QPushButton* button_categories_up;
    QPushButton* button_categories_save;
    list_find_field* edit_categories_find;

    // Produkte
    QWidget* page_products;
    QLabel* label_products_a;
    list_box_view* listbox_products;
    QPushButton* button_products_edit;
    QPushButton* button_products_new;
    QPushButton* button_products_save;
    QPushButton* button_products_delete;
    QPushButton* button_products_down;
    QPushButton* button_products_up;
    QPushButton* button_products_bulk;
    list_find_field* edit_products_find;

    // Optionen
    QWidget* page_options;
    QFrame* Bevel1;
    QLabel* label_options_readin_a;
    QLabel* label_options_readin_b;
    QProgressBar* progressbar_readin;
    QPushButton* button_options_readin;
    QLabel* label_options_restore_a;
    QLabel* label_options_restore_b;
    QPushButton* button_options_restore;
    QLabel* label_options_size_a;
    QLabel* label_options_size_b;
    QLineEdit* edit_options_size_width;
    QLabel* Label1;
    QLineEdit* edit_options_size_height;
    QLabel* Label2;
    QCheckBox* checkbox_options_smooth;
    QLabel* label_options_dir_a;
    QLabel* label_options_dir_b;
    QLineEdit* edit_directory;
    QPushButton* button_directory;
    // Where the shop is published
    QGroupBox* group_publish;
    QLabel* label_publish_protocol;
    QComboBox* combo_publish_protocol;
    QLabel* label_publish_host;
    QLineEdit* edit_publish_host;
    QLabel* label_publish_port;
    QLineEdit* edit_publish_port;
    QLabel* label_publish_user;
    QLineEdit* edit_publish_user;
    QLabel* label_publish_folder;
    QLineEdit* edit_publish_folder;
    QRadioButton* radio_publish_key;
    QLineEdit* edit_publish_key_file;
    QPushButton* button_publish_key_file;
    QRadioButton* radio_publish_password;
    QCheckBox* checkbox_publish_keyring;
    QCheckBox* checkbox_publish_resend;

public slots:
    // Frame
    void FormCreate();
    void pagecontrolChange();
    void button_directoryClick();
    void listbox_categoriesClick();
    void listbox_productsClick();
    // Decides whether the window may close and prepares the end; false keeps
    // the program running.
    bool FormClose();
    // True when nothing is unsaved or the user lets it go (OK, Cancel).
    bool unsaved_may_be_dropped();

    // Start
    void button_start_shopClick();
    void button_start_publishClick();
    void button_start_checkClick();
    // Texte: false when the user chose not to save.
    bool button_welcomeClick();
    bool button_agbClick();
    bool button_impressumClick();
    bool button_kontaktClick();
    bool button_versandClick();
    bool button_widerrufClick();
    bool button_wirClick();

    // Kategorien
    void button_categories_editClick();
    void button_categories_newClick();
    void button_categories_deleteClick();
    void button_categories_downClick();
    void button_categories_upClick();
    bool button_categories_saveClick();
    void menu_categories_undoClick();
    void menu_categories_redoClick();
    void listbox_categoriesContextPopup(const QPoint& at);

    // Produkte
    void button_products_editClick();
    void button_products_newClick();
    // False when the user chose not to save.
    bool button_products_saveClick();
    void button_products_deleteClick();
    void button_products_downClick();
    void button_products_upClick();
    void button_products_bulkClick();
    void menu_products_undoClick();
    void menu_products_redoClick();
    void listbox_productsContextPopup(const QPoint& at);
    // The products as a spreadsheet table, and read back from one.
    void menu_products_exportClick();
    void menu_products_importClick();
    // The table file at `path` shown row by row, then taken on OK.
    void read_products_table(const std::string& path);

    // Optionen
    void button_options_readinClick();
    void button_options_restoreClick();
    // At start-up and after a data folder is chosen: when the shop holds
    // other lists or texts than the working copies, offers their import.
    void offer_shop_import();
    void button_publish_key_fileClick();
    // Any change of the publish fields: stored in config.ini at once.
    void publish_settingsChange();
    void checkbox_options_smoothClick();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    using handler = void (Tmain_form::*)();
    // A save that may be declined: false when nothing was saved.
    using save_handler = bool (Tmain_form::*)();

    void build_window();
    void build_start_tab();
    void build_texts_tab();
    void build_categories_tab();
    void build_products_tab();
    void build_options_tab();
    QGroupBox* build_publish_group(QWidget* page);
    void name_controls();
    void connect_handlers();
    void connect_click(QPushButton* button, handler click);
    // A save button: a save that ends without an error clears the content's
    // mark, unless it reports that it saved nothing.
    void connect_save(QPushButton* button, handler save, content saved);
    void connect_save(QPushButton* button, save_handler save, content saved);
    void connect_marked_save(QPushButton* button, std::function<bool()> save, content saved);
    void track_unsaved_changes();
    // Products whose category is missing or whose number another product has
    // are marked in the list; a save of them asks first.
    void track_product_faults();
    void show_product_faults();
    void count_product_faults();
    QString product_mark(int i);
    bool products_may_be_saved();
    void show_unsaved_marks();
    // Saves every content with unsaved changes through its save button;
    // false when one of them was not saved.
    bool save_all();
    QPushButton* save_button_of(content c) const;
    void run_handler(handler h);

    void load_on_its_own(const std::function<void()>& load);
    void recover_interrupted_saves();
    // Each tab loads and connects its own controls, in its own file.
    void load_options();
    void load_publish_settings();
    void enable_publish_fields();
    void load_texts();
    bool save_text(shop_text text);
    void load_categories();
    void load_products();
    void connect_start_tab();
    void connect_start_check();
    // What the shop check reads: the lists and texts as they are now; the
    // publish manifest too where publishing is set up and asked for.
    check_input check_input_now(bool with_manifest);
    void open_finding(const finding_place& place);
    // False when the user does not want to publish with the check's errors or
    // the unsaved changes.
    bool may_publish();
    void connect_texts_tab();
    void connect_categories_tab();
    void connect_products_tab();
    void connect_options_tab();
    // Ctrl+S saves the current tab or text page; Ctrl+PageDown and
    // Ctrl+PageUp step through the text pages.
    void connect_keys();
    void save_current_tab();
    void step_text_page(int step);
    // The working copy of the categories or the products.
    line_list load_list(content list);
    void start_reading_products();
    // After start-up: a list whose working copy could not be read may be
    // taken from the shop's script file.
    void offer_shop_lists();
    void offer_shop_list(content list);
    // False when the list was not loaded, is still empty and the user does
    // not want the shop's list emptied, or as may_save_cut.
    bool may_save_list(content list);
    // False when a NUL cut the content's working copy at start-up, it was
    // not saved since and the user does not want the rest dropped.
    bool may_save_cut(content c);
    // False when the shop file at `path` changed outside the program and the
    // user does not want it replaced.
    bool may_overwrite(const std::string& path);
    // Stores a valid picture size, or warns and shows the Options tab.
    void check_picture_size();
    void set_caption_for_tab();
    // A list tab's operation as one step of its history, and the way back
    // and forth over the steps with the unsaved mark following.
    void record_list_operation(content list, list_operation kind,
                               const std::function<void()>& operation);
    // A Products step over many entries (`touched` replaced in place, others
    // appended) that may also create categories.
    void record_products_entries(const std::string& what, std::vector<int> touched,
                                 const std::function<void()>& operation);
    void step_list_history(content list, bool backwards);
    static content other_list(content list);
    // `list` changed in a step of the other list's history: marked unsaved.
    void other_list_changed(content list);
    list_history& history_of(content list);
    void enable_category_buttons();
    void enable_product_buttons();
};

} // namespace korvana
