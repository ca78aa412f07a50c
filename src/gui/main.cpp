// The program's entry: the application, its program folder (set up at the
// first start), its main window and the secondary windows.
#include "import/program_folder_setup.h"
#include "main_form.h"
#include "platform/guard.h"
#include "platform/qt_platform.h"
#include "platform/widget_text.h"
#include "secondary_windows.h"
#include "store/error.h"
#include "store/files.h"
#include "store/program_lock.h"
#include "tabs/start_picture.h"

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>

namespace {

// The executable's folder with a final separator.
std::string exe_folder() {
    const QString folder = QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
    return korvana::path_from_qt(folder + QDir::separator());
}

// The per-user folder for programs' data: %LOCALAPPDATA% on Windows; none
// elsewhere, where the program folder stays beside the program.
std::string local_app_data() {
#ifdef Q_OS_WIN
    return korvana::path_from_qt(QDir::toNativeSeparators(qEnvironmentVariable("LOCALAPPDATA")));
#else
    return {};
#endif
}

// At the first start the program folder is set up from the demo shop that
// comes with the program, and the user is told.
void first_start(korvana::platform& ui, const std::string& exe_dir,
                 const std::string& program_dir) {
    try {
        const std::string demo_shop = exe_dir + korvana::with_native_separators(
                                                    std::string(korvana::bundled_demo_shop_folder));
        if (const auto shop = korvana::set_up_first_start(program_dir, demo_shop))
            ui.information(nullptr, korvana::first_start_message(program_dir, *shop));
    } catch (const korvana::error& e) {
        ui.error_box(nullptr, e.what());
    }
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Korvana - Verwaltung"));
    QApplication::setApplicationVersion(QStringLiteral(KORVANA_VERSION));
    QApplication::setWindowIcon(korvana::program_icon());

    // The toolkit's own dialogs (files, folders) speak German like the program.
    QTranslator toolkit_texts;
    if (toolkit_texts.load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"),
                           QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&toolkit_texts);

    korvana::qt_platform ui;
    const std::string exe_dir = exe_folder();
    const std::string program_dir = korvana::program_folder_for(exe_dir, local_app_data());
    try {
        korvana::make_folders(program_dir);
    } catch (const korvana::error& e) {
        ui.error_box(nullptr, e.what());
    }
    // A second program on the same folder would lose the first one's saves:
    // the running one comes to the front instead.
    QWidget* window = nullptr;
    switch (korvana::take_program_lock(program_dir)) {
    case korvana::lock_result::held:
        if (!ui.ask_running_to_front(program_dir))
            ui.warning(nullptr, korvana::already_running_message);
        return 0;
    case korvana::lock_result::taken:
        ui.listen_for_later_starts(program_dir, [&window] {
            if (QWidget* front = window ? window : QApplication::activeModalWidget())
                korvana::bring_to_front(*front);
        });
        break;
    case korvana::lock_result::not_taken:
        break;
    }
    first_start(ui, exe_dir, program_dir);
    korvana::Tmain_form main_form(ui, program_dir);
    window = &main_form;
    korvana::create_secondary_windows(ui, main_form);
    main_form.show();
    // Once the window is shown: a shop that holds other content than the
    // working copies is offered for the import.
    QTimer::singleShot(0, &main_form, [&] {
        korvana::run_guarded(ui, &main_form, [&] { main_form.offer_shop_import(); });
    });
    return QApplication::exec();
}
