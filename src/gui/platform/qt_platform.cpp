/*
 * Shows message boxes, choosers and the password prompt as modal Qt dialogs, and hands documents,
 * folders and programs to the system. Texts and paths are converted between std::string and
 * QString at the edges, and chosen paths go back with native separators. Between calls the object
 * keeps the folder of the last chosen picture and the listener for later starts. That listener and
 * the program lock have to be given up before a new process starts on the same folder.
 */
#include "platform/qt_platform.h"

#include "platform/focus_return.h"
#include "platform/later_starts.h"
#include "platform/preview_pane.h"
#include "platform/widget_text.h"
#include "store/files.h"
#include "store/program_lock.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>

namespace korvana {
namespace {

constexpr int preview_side = 160;

// The button texts stay English whatever translation Qt loads. A third
// button `other`, between OK and Cancel, is the default.
choice show_box(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                const std::string& text, bool with_cancel, const QString& other = {}) {
    QMessageBox box(icon, title, box_text(text), QMessageBox::NoButton, parent);
    // Left to itself, Qt guesses whether a text is rich text; a message containing something like
    // <b> would then lose those characters.
    box.setTextFormat(Qt::PlainText);
    QPushButton* ok = box.addButton(QMessageBox::Ok);
    ok->setText(QStringLiteral("OK"));
    box.setDefaultButton(ok);
    // Escape and closing the box act as the escape button. In a box without Cancel that is OK;
    // when Cancel is added below, it takes over this part.
    box.setEscapeButton(ok);
    QPushButton* third = nullptr;
    if (!other.isEmpty()) {
        // A single & in a button text marks a shortcut letter, so it is doubled to appear as
        // itself: "A & B" becomes "A && B". The copy is needed because replace() changes the
        // string in place.
        third = box.addButton(QString(other).replace(QChar('&'), QStringLiteral("&&")),
                              QMessageBox::AcceptRole);
        box.setDefaultButton(third);
    }
    if (with_cancel) {
        QPushButton* cancel = box.addButton(QMessageBox::Cancel);
        cancel->setText(QStringLiteral("Cancel"));
        box.setEscapeButton(cancel);
    }
    box.exec();
    if (third && box.clickedButton() == third)
        return choice::other;
    return box.clickedButton() == ok ? choice::ok : choice::cancel;
}

// The preview pane beside the file list of the open dialog.
void add_picture_preview(QFileDialog& dialog, const picture_previewer& preview) {
    // Qt's own dialog arranges itself in a grid. If the layout is of another kind, the dialog
    // still works, just without a preview.
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    if (!grid)
        return;
    auto* pane = new preview_pane(preview, preview_side, &dialog);
    // The pane takes a new column at the right, from row 1 to the last row. In a grid of 4 rows
    // and 3 columns it goes to column 3 and spans 3 rows, leaving row 0 as it was.
    grid->addWidget(pane, 1, grid->columnCount(), grid->rowCount() - 1, 1);
    QObject::connect(&dialog, &QFileDialog::currentChanged, pane, &preview_pane::show_file);
}

} // namespace

QString box_text(const std::string& text) {
    QString shown = QString::fromStdString(text);
    // The pair has to go first: "a\r\nb" becomes "a\nb". Replacing single \r first would turn the
    // pair into two line breaks.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QChar('\r'), QChar('\n'));
    return shown;
}

// Turns "JPG-Dateien (*.jpg)|*.jpg|Alle Dateien|*.*" into "JPG-Dateien (*.jpg);;Alle Dateien (*)",
// the form Qt's dialogs expect.
QString qt_file_filter(const std::string& filter) {
    const QStringList parts = QString::fromStdString(filter).split(QChar('|'));
    QStringList choices;
    // Parts are taken in twos, description then patterns. A last part without a partner is
    // dropped, and an empty filter gives an empty result.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        // Qt separates patterns by spaces: "*.jpg;*.png" becomes "*.jpg *.png".
        patterns.replace(QChar(';'), QChar(' '));
        // In Qt "*.*" would demand a dot in the name and hide files without an extension.
        patterns.replace(QStringLiteral("*.*"), QStringLiteral("*"));
        QString description = parts[i];
        const QString shown = QStringLiteral("(") + parts[i + 1] + QStringLiteral(")");
        // A description that already ends in its patterns loses them here, or they would show
        // twice. The comparison uses the patterns as given, before the replacements above.
        if (description.endsWith(shown))
            description.chop(shown.size());
        choices << description.trimmed() + QStringLiteral(" (") + patterns + QStringLiteral(")");
    }
    return choices.join(QStringLiteral(";;"));
}

qt_platform::qt_platform() {
    // The application object must exist by now; without it the call installs nothing.
    return_focus_after_modal_windows();
}

void qt_platform::warning(QWidget* parent, const std::string& text) {
    show_box(parent, QMessageBox::Warning, QStringLiteral("Warning"), text, false);
}

bool qt_platform::confirm(QWidget* parent, const std::string& text) {
    return show_box(parent, QMessageBox::Question, QStringLiteral("Confirm"), text, true) ==
           choice::ok;
}

choice qt_platform::confirm_or(QWidget* parent, const std::string& text, const std::string& other) {
    // An empty `other` leaves a plain box with OK and Cancel.
    return show_box(parent, QMessageBox::Question, QStringLiteral("Confirm"), text, true,
                    QString::fromStdString(other));
}

bool qt_platform::confirm_list(QWidget* parent, const std::string& text,
                               const std::vector<std::string>& names, const std::string& question) {
    // The dialog sits on the stack and owns the widgets made below, so they are deleted with it.
    // exec() blocks until it closes. With 1080 usable pixels of screen height, the window may grow
    // to 720.
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Confirm"));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(box_text(text), &dialog));
    auto* list = new QListWidget(&dialog);
    for (const std::string& name : names)
        list->addItem(path_to_qt(name));
    layout->addWidget(list);
    layout->addWidget(new QLabel(box_text(question), &dialog));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    // At most two thirds of the screen high; the list scrolls.
    if (const QScreen* screen = dialog.screen())
        dialog.setMaximumHeight(screen->availableGeometry().height() * 2 / 3);
    return dialog.exec() == QDialog::Accepted;
}

void qt_platform::information(QWidget* parent, const std::string& text) {
    show_box(parent, QMessageBox::Information, QStringLiteral("Information"), text, false);
}

void qt_platform::error_box(QWidget* parent, const std::string& text) {
    show_box(parent, QMessageBox::Critical, QStringLiteral("Korvana - Verwaltung"), text, false);
}

QString own_start_folder() {
#ifdef Q_OS_WIN
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The system can name a documents folder that does not exist, so it is checked before use.
    if (!documents.isEmpty() && QDir(documents).exists())
        return documents;
#endif
    return QDir::homePath();
}

bool qt_platform::choose_folder(QWidget* parent, const std::string& instruction,
                                std::string& folder) {
    // This happens before the dialog opens, so the caller's string stays empty even after a
    // cancel.
    if (!folder_exists(folder))
        folder.clear();
    QFileDialog dialog(parent, QString::fromStdString(instruction));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setDirectory(folder.empty() ? own_start_folder() : path_to_qt(folder));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    folder = path_from_qt(QDir::toNativeSeparators(dialog.selectedFiles().first()));
    return true;
}

std::optional<std::string> qt_platform::open_picture(QWidget* parent, const std::string& filter,
                                                     const std::string& default_extension,
                                                     const picture_previewer& preview) {
    QFileDialog dialog(parent, QStringLiteral("Bild wählen"));
    // The preview needs the grid layout of Qt's own dialog; a native one has none to extend.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.resize(820, 480); // room for the file list and the preview beside it
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(qt_file_filter(filter));
    // Patterns match whatever the letter case of a name (".JPG" on Linux too).
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
    QString suffix = QString::fromStdString(default_extension);
    // Qt gets the bare suffix: "*.jpg" loses "*", then ".", and becomes "jpg". An empty string
    // ends the loop at once.
    while (suffix.startsWith(QChar('*')) || suffix.startsWith(QChar('.')))
        suffix.remove(0, 1);
    dialog.setDefaultSuffix(suffix);
    // Only the first call starts from the system's pictures folder; later ones start where the
    // last picture was chosen.
    if (picture_folder_.isEmpty())
        picture_folder_ = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // The remembered folder may have been removed since, hence the fallback to the home folder.
    if (QDir(picture_folder_).exists())
        dialog.setDirectory(picture_folder_);
    else
        dialog.setDirectory(QDir::homePath());
    add_picture_preview(dialog, preview);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const QString chosen = dialog.selectedFiles().first();
    // Reached only after a choice, so a cancelled dialog leaves the remembered folder as it was.
    picture_folder_ = QFileInfo(chosen).absolutePath();
    return path_from_qt(QDir::toNativeSeparators(chosen));
}

std::optional<std::string> qt_platform::open_file(QWidget* parent, const std::string& title,
                                                  const std::string& start) {
    // Hidden files and folders shown: keys live in ~/.ssh.
    QFileDialog dialog(parent, QString::fromStdString(title),
                       start.empty() ? QDir::homePath() : path_to_qt(start));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // Added to the present filter, so that what the dialog showed before stays visible.
    dialog.setFilter(dialog.filter() | QDir::Hidden);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return path_from_qt(QDir::toNativeSeparators(dialog.selectedFiles().front()));
}

std::optional<std::string> qt_platform::save_file(QWidget* parent, const std::string& title,
                                                  const std::string& suggested) {
    QFileDialog dialog(parent, QString::fromStdString(title), path_to_qt(suggested));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // Save mode is what makes the dialog ask before replacing a file; AnyFile lets the user type a
    // name that does not exist yet.
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return path_from_qt(QDir::toNativeSeparators(dialog.selectedFiles().front()));
}

std::optional<std::string> qt_platform::ask_password(QWidget* parent, const std::string& text) {
    // An empty password and a cancel both come back as an empty string; only this flag tells them
    // apart.
    bool ok = false;
    const QString password = QInputDialog::getText(
        parent, QStringLiteral("Passwort"), box_text(text), QLineEdit::Password, QString(), &ok);
    if (!ok)
        return std::nullopt;
    return password.toStdString();
}

bool qt_platform::open_document(const std::string& path) {
    // fromLocalFile() treats characters such as # and % as part of the name, not as URL syntax.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path_to_qt(path)));
}

// Explorer selects a file given after "/select,"; on the desktops of Linux the
// file manager's D-Bus service does. Without either, the file's folder opens.
void qt_platform::show_in_file_manager(const std::string& path) {
    const QString file = QDir::toNativeSeparators(path_to_qt(path));
#ifdef _WIN32
    if (QProcess::startDetached(QStringLiteral("explorer.exe"),
                                {QStringLiteral("/select,") + file}))
        return;
#else
    // The reply tells whether a file manager took it.
    QProcess ask;
    // dbus-send splits an array argument at commas, and the URL encoding leaves commas alone. They
    // are therefore escaped by hand: "a,b.jpg" is passed as "a%2Cb.jpg" and stays one item.
    ask.start(
        QStringLiteral("dbus-send"),
        {QStringLiteral("--session"), QStringLiteral("--print-reply"),
         QStringLiteral("--dest=org.freedesktop.FileManager1"),
         QStringLiteral("/org/freedesktop/FileManager1"),
         QStringLiteral("org.freedesktop.FileManager1.ShowItems"),
         QStringLiteral("array:string:") + QUrl::fromLocalFile(file)
                                               .toString(QUrl::FullyEncoded)
                                               .replace(QLatin1Char(','), QStringLiteral("%2C")),
         QStringLiteral("string:")});
    // Blocks the calling thread for up to three seconds. A missing dbus-send, a timeout or a
    // failing exit code all lead on to opening the folder.
    if (ask.waitForFinished(3000) && ask.exitStatus() == QProcess::NormalExit &&
        ask.exitCode() == 0)
        return;
#endif
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(file).absolutePath()));
}

// The program starts anew on its own folder: the lock goes first, so that the
// new one does not find this one still running.
qt_platform::~qt_platform() = default;

void qt_platform::listen_for_later_starts(const std::string& program_dir,
                                          std::function<void()> to_front) {
    // The old listener must be gone before the new one is made. Its destructor releases the
    // semaphore to wake its own thread; with the same name, a new listener's thread could take
    // that release, and the join would go on waiting.
    later_starts_.reset();
    later_starts_ = std::make_unique<later_starts>(
        QString::fromStdString(program_instance_name(program_dir)), std::move(to_front));
}

bool qt_platform::ask_running_to_front(const std::string& program_dir) {
    // Both sides derive the semaphore's name from the folder through the same function; a change
    // to one alone would keep them from meeting.
    return ask_to_front(QString::fromStdString(program_instance_name(program_dir)));
}

void bring_to_front(QWidget& window) {
    // Only the minimized flag is cleared, so a maximized window comes back maximized.
    window.setWindowState((window.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window.show();
    window.raise();
    window.activateWindow();
    // An open modal dialog blocks input to the window, so it is raised last and ends up on top and
    // active.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != &window) {
        modal->raise();
        modal->activateWindow();
    }
}

void qt_platform::start_program(const std::string& path) {
    // The program started anew on the folder answers later starts.
    later_starts_.reset();
    // Comes before the start, or the new process could find the lock still held. This program
    // itself keeps running until end_application().
    release_program_lock();
    QProcess::startDetached(path_to_qt(path), {});
}

void qt_platform::end_application() {
    // Asks the event loop to stop and returns, so the caller's remaining code still runs.
    QCoreApplication::quit();
}

} // namespace korvana
