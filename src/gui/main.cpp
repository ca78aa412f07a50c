// The program's entry: the application, its main window and the secondary
// windows.
#include "main_form.h"
#include "platform/guard.h"
#include "platform/qt_platform.h"
#include "platform/widget_text.h"
#include "secondary_windows.h"
#include "store/program_lock.h"

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>

namespace {

// The executable's folder with a final separator.
std::string program_folder() {
    const QString folder = QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
    return korvana::path_from_qt(folder + QDir::separator());
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Korvana - Verwaltung"));

    // The toolkit's own dialogs (files, folders) speak German like the program.
    QTranslator toolkit_texts;
    if (toolkit_texts.load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"),
                           QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&toolkit_texts);

    korvana::qt_platform ui;
    // A second program on the same folder would lose the first one's saves.
    if (korvana::take_program_lock(program_folder()) == korvana::lock_result::held) {
        ui.warning(nullptr, korvana::already_running_message);
        return 0;
    }
    korvana::Tmain_form main_form(ui, program_folder());
    korvana::create_secondary_windows(ui, main_form);
    main_form.show();
    // Once the window is shown: a shop that holds other content than the
    // working copies is offered for the import.
    QTimer::singleShot(0, &main_form, [&] {
        korvana::run_guarded(ui, &main_form, [&] { main_form.offer_shop_import(); });
    });
    return QApplication::exec();
}
