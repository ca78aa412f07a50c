// A later start on a program folder, as the program makes it: asks the
// folder's running program to the front. Exit status 0 when it could ask.
//
//   front_request PROGRAM_FOLDER
#include "platform/qt_platform.h"
#include "platform/widget_text.h"

#include <QApplication>
#include <QStringList>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2)
        return 2;
    korvana::qt_platform ui;
    return ui.ask_running_to_front(korvana::path_from_qt(args[1])) ? 0 : 1;
}
