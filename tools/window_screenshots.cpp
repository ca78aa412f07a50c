// Renders the program's real windows to PNG files: each tab of the main window
// and both catalogue dialogs, opened for editing their first entry.
//
//   window_screenshots <program folder> <output folder>
//
// Runs on any Qt platform, the offscreen one included.

#include "main_form.h"
#include "platform/qt_platform.h"
#include "platform/widget_text.h"
#include "secondary_windows.h"
#include "store/files.h"
#include "widgets/list_box_view.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

using korvana::Tmain_form;

bool save(QWidget& window, const QString& file) {
    const QPixmap shot = window.grab();
    if (!shot.save(file)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
        return false;
    }
    std::printf("%s\n", qPrintable(file));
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

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Korvana - Verwaltung"));
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <program folder> <output folder>\n", argv[0]);
        return 2;
    }
    const QString out = korvana::path_to_qt(argv[2]) + QLatin1Char('/');
    QDir().mkpath(out);

    const std::string program_dir = korvana::with_final_separator(argv[1]);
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
    return ok ? 0 : 1;
}
