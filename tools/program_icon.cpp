// Writes the program's icon, the shop bag of the Start tab, as PNG files of
// 256, 48, 32 and 16 pixels (icon-256.png ...) into a folder, for the Windows
// program file's icon (scripts/make-icon).
//
//   program_icon <output folder>

#include "platform/widget_text.h"
#include "store/command_line.h"
#include "store/console_output.h"
#include "tabs/start_picture.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QPixmap>

#include <string>
#include <vector>

int main(int argc, char** argv) {
    const std::vector<std::string> args = korvana::command_line_arguments(argc, argv);
    if (args.size() != 1) {
        korvana::print_line(korvana::console_stream::errors, "usage: program_icon <output folder>");
        return 2;
    }
    QApplication app(argc, argv);
    const QIcon icon = korvana::program_icon();
    const QDir folder(korvana::path_to_qt(args[0]));
    for (const int side : {256, 48, 32, 16}) {
        const QString file = folder.filePath(QStringLiteral("icon-%1.png").arg(side));
        if (!icon.pixmap(side, side).save(file)) {
            korvana::print_line(korvana::console_stream::errors,
                                "cannot write " + korvana::path_from_qt(file));
            return 1;
        }
    }
    return 0;
}
