// Renders the program's real windows to PNG files: each tab of the main window
// (the Options tab with example publishing settings), both catalogue dialogs,
// opened for editing their first entry, the publish progress window, the
// bulk change window with a price change of the first category, the check
// window, and the Products list's context menu with the preview of a table
// read back.
//
//   window_screenshots <program folder> <output folder>
//
// Runs on any Qt platform, the offscreen one included.

#include "catalogue/product_table.h"
#include "dialogs/bulk_window.h"
#include "dialogs/publish_window.h"
#include "main_form.h"
#include "platform/qt_platform.h"
#include "platform/widget_text.h"
#include "secondary_windows.h"
#include "store/command_line.h"
#include "store/console_output.h"
#include "store/files.h"
#include "widgets/list_box_view.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using korvana::Tmain_form;

bool save(QWidget& window, const QString& file) {
    const QPixmap shot = window.grab();
    if (!shot.save(file)) {
        korvana::print_line(korvana::console_stream::errors,
                            "cannot write " + korvana::path_from_qt(file));
        return false;
    }
    korvana::print_line(korvana::console_stream::output, korvana::path_from_qt(file));
    return true;
}

void show_page(QTabWidget& tabs, QWidget* page) {
    const QSignalBlocker quiet(&tabs);
    tabs.setCurrentWidget(page);
}

// Opens a modal dialog through `open`, saves it as soon as it is shown and
// closes it again.
bool save_dialog(const std::function<void()>& open, const QString& file) {
    bool saved = false;
    QTimer::singleShot(300, [&] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            saved = save(*dialog, file);
            dialog->close();
        }
    });
    open();
    return saved;
}

// Example settings, shown only: nothing is stored.
void show_example_publishing(Tmain_form& form) {
    const QSignalBlocker quiet_key(form.radio_publish_key);
    const QSignalBlocker quiet_password(form.radio_publish_password);
    const QSignalBlocker quiet_keyring(form.checkbox_publish_keyring);
    form.edit_publish_host->setText(QStringLiteral("ssh.example-hosting.de"));
    form.edit_publish_port->setText(QStringLiteral("22"));
    form.edit_publish_user->setText(QStringLiteral("kerzenladen"));
    form.edit_publish_folder->setText(QStringLiteral("/var/www/kerzenladen"));
    form.radio_publish_password->setChecked(true);
    form.checkbox_publish_keyring->setChecked(true);
    form.edit_publish_key_file->setEnabled(false);
    form.button_publish_key_file->setEnabled(false);
    form.checkbox_publish_keyring->setEnabled(true);
}

// The progress window in the middle of a publish.
bool save_publish_window(QWidget& parent, const QString& file) {
    korvana::Tpublish_window window(&parent);
    std::atomic<bool> saved{false};
    bool ok = false;
    QTimer::singleShot(300, [&] {
        ok = save(window, file);
        saved = true;
    });
    window.run([&](const korvana::publish_progress_report& report) {
        report({3, 12, "data/img/101.jpg", 48 * 1024 + 300, 312 * 1024});
        while (!saved)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
    return ok;
}

// The Products tab with its list's context menu open over it.
bool save_products_menu(Tmain_form& form, const QString& file) {
    show_page(*form.pagecontrol, form.page_products);
    form.listbox_products->select(1);
    QApplication::processEvents();
    bool saved = false;
    QTimer::singleShot(300, [&] {
        QWidget* menu = QApplication::activePopupWidget();
        if (!menu)
            return;
        QPixmap shot = form.grab();
        QPainter painter(&shot);
        painter.drawPixmap(form.mapFromGlobal(menu->pos()), menu->grab());
        painter.end();
        saved = shot.save(file);
        korvana::print_line(korvana::console_stream::output, korvana::path_from_qt(file));
        menu->close();
    });
    form.listbox_productsContextPopup(QPoint(120, 40));
    return saved;
}

// The products exported, edited as in a spreadsheet (a price raised, a new
// product in a new category, a row whose category is missing) and shown in
// the preview of their reading.
bool save_table_preview(Tmain_form& form, const QString& file) {
    std::string table = korvana::write_product_table(form.product_lines, form.category_lines,
                                                     form.listbox_categories->entries(),
                                                     [](std::string_view) { return true; });
    const std::string old_price = "12,90 \xE2\x82\xAC";
    if (const auto at = table.find(old_price); at != std::string::npos)
        table.replace(at, old_price.size(), "13,90 \xE2\x82\xAC");
    table += "120;Kerzenhalter Messing;Schlicht und standfest.;9;Zubeh\xC3\xB6r;H\xC3\xB6he 4 "
             "cm;14,50 \xE2\x82\xAC;19 %;\r\n"
             "121;Dochtschere;Aus Edelstahl.;8;;15 cm;9,90 \xE2\x82\xAC;19 %;\r\n";
    const std::string path = form.program_dir + "produkte.csv";
    korvana::save_file(path, table);
    show_page(*form.pagecontrol, form.page_products);
    return save_dialog([&] { form.read_products_table(path); }, file);
}

// The bulk change window choosing the first category's products, 5 % more,
// rounded to ,90; closed again without a change.
bool save_bulk_window(Tmain_form& form, const QString& file) {
    bool saved = false;
    QTimer::singleShot(300, [&] {
        auto* window = qobject_cast<korvana::Tbulk_window*>(QApplication::activeModalWidget());
        if (!window)
            return;
        window->radio_bulk_category->setChecked(true);
        window->combo_bulk_category->setCurrentIndex(0);
        window->edit_bulk_value->setText(QStringLiteral("5"));
        window->combo_bulk_rounding->setCurrentIndex(5);
        window->edit_bulk_value->setFocus();
        QApplication::processEvents();
        saved = save(*window, file);
        window->reject();
    });
    form.button_products_bulkClick();
    return saved;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Korvana - Verwaltung"));
    const std::vector<std::string> args = korvana::command_line_arguments(argc, argv);
    if (args.size() != 2) {
        korvana::print_line(korvana::console_stream::errors,
                            "usage: window_screenshots <program folder> <output folder>");
        return 2;
    }
    const QString out = korvana::path_to_qt(args[1]) + QLatin1Char('/');
    QDir().mkpath(out);

    const std::string program_dir = korvana::with_final_separator(args[0]);
    korvana::qt_platform ui;
    Tmain_form form(ui, program_dir);
    korvana::create_secondary_windows(ui, form);
    form.show();
    QApplication::processEvents();

    bool ok = true;
    const std::pair<QWidget*, const char*> pages[] = {{form.page_start, "tab-start.png"},
                                                      {form.page_texts, "tab-texte.png"},
                                                      {form.page_categories, "tab-kategorien.png"},
                                                      {form.page_products, "tab-produkte.png"},
                                                      {form.page_options, "tab-optionen.png"}};
    show_example_publishing(form);
    for (const auto& [page, name] : pages) {
        show_page(*form.pagecontrol, page);
        QApplication::processEvents();
        ok = save(form, out + QLatin1String(name)) && ok;
    }

    if (form.listbox_categories->count() > 0) {
        form.listbox_categories->select(0);
        ok = save_dialog([&] { form.button_categories_editClick(); },
                         out + QLatin1String("dialog-kategorie.png")) &&
             ok;
    }
    if (form.listbox_products->count() > 0) {
        form.listbox_products->select(0);
        ok = save_dialog([&] { form.button_products_editClick(); },
                         out + QLatin1String("dialog-produkt.png")) &&
             ok;
    }
    ok = save_bulk_window(form, out + QLatin1String("dialog-mehrere-produkte.png")) && ok;
    ok = save_publish_window(form, out + QLatin1String("dialog-veroeffentlichen.png")) && ok;

    // The check window with a few findings, made by unsaved edits only.
    show_page(*form.pagecontrol, form.page_start);
    form.memo_agb->appendPlainText(
        QStringLiteral("<b>Wichtig: Lieferung nur innerhalb Deutschlands"));
    form.memo_versand->appendPlainText(QStringLiteral("<a href=\"versand.html\">Versand</a>"));
    ok = save_dialog([&] { form.button_start_checkClick(); },
                     out + QLatin1String("dialog-shop-pruefen.png")) &&
         ok;
    ok = save_products_menu(form, out + QLatin1String("tab-produkte-tabelle.png")) && ok;
    ok = save_table_preview(form, out + QLatin1String("dialog-tabelle-einlesen.png")) && ok;
    return ok ? 0 : 1;
}
