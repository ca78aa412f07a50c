#pragma once
// The platform layer: message boxes, choosers, opening a document, process
// start and the end of the application. Implemented once with Qt (qt_platform) and once as a
// scripted fake for tests. Texts are UTF-8.

#include <QImage>
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace korvana {

// What the open-picture dialog shows of the selected file: the picture within
// a square of the given side, and its size as text.
struct picture_look {
    QImage picture;
    QString size;
};
// Nothing for a file that cannot be shown.
using picture_previewer =
    std::function<std::optional<picture_look>(const std::string& path, int side)>;

// The answer of a question with a third button.
enum class choice { ok, other, cancel };

class platform {
public:
    virtual ~platform() = default;

    // Modal box titled "Warning", warning icon, the single button "OK".
    virtual void warning(QWidget* parent, const std::string& text) = 0;
    // Modal box titled "Confirm", question icon, "OK" and "Cancel"; closing
    // it counts as Cancel. True for OK.
    virtual bool confirm(QWidget* parent, const std::string& text) = 0;
    // The same question about a list of names of any length: `text`, the
    // names in a list that scrolls within a window that fits the screen,
    // then `question`.
    virtual bool confirm_list(QWidget* parent, const std::string& text,
                              const std::vector<std::string>& names,
                              const std::string& question) = 0;
    // Modal box titled "Confirm", question icon, "OK", the button `other` and
    // "Cancel"; `other` is the default button, and closing the box counts as
    // Cancel.
    virtual choice confirm_or(QWidget* parent, const std::string& text,
                              const std::string& other) = 0;
    // Modal box titled "Information", information icon, the single button "OK".
    virtual void information(QWidget* parent, const std::string& text) = 0;
    // Modal box titled "Korvana - Verwaltung", error icon, "OK"; `text` is
    // shown as given (the guard applies the full-stop rule).
    virtual void error_box(QWidget* parent, const std::string& text) = 0;

    // Folder chooser with an instruction. `folder` is the start folder and the
    // result: it is emptied first when no such folder exists; on OK it holds
    // the chosen folder's full path. False on cancel.
    virtual bool choose_folder(QWidget* parent, const std::string& instruction,
                               std::string& folder) = 0;

    // Open-picture dialog with a preview of the selected file made by
    // `preview`; `filter` in the form "JPG-Dateien (*.jpg)|*.jpg|Alle
    // Dateien|*.*". The chosen path, or nothing on cancel.
    virtual std::optional<std::string> open_picture(QWidget* parent, const std::string& filter,
                                                    const std::string& default_extension,
                                                    const picture_previewer& preview) = 0;

    // Open-file dialog for any file (a key file); the chosen path, or
    // nothing on cancel.
    virtual std::optional<std::string> open_file(QWidget* parent, const std::string& title,
                                                 const std::string& start) = 0;
    // Save-file dialog starting at `suggested` (a path), which asks itself
    // before an existing file is replaced; the chosen path, or nothing on
    // cancel.
    virtual std::optional<std::string> save_file(QWidget* parent, const std::string& title,
                                                 const std::string& suggested) = 0;
    // Asks for a password, shown as dots; nothing on cancel. UTF-8.
    virtual std::optional<std::string> ask_password(QWidget* parent, const std::string& text) = 0;

    // The system's keyring (the credential store on Windows): whether this
    // build has one, and reading, keeping and forgetting a password under an
    // entry's name. Nothing when it holds none or cannot be reached; false
    // when keeping failed.
    virtual bool keyring_available() = 0;
    virtual std::optional<std::string> keyring_read(const std::string& entry) = 0;
    virtual bool keyring_write(const std::string& entry, const std::string& password) = 0;
    virtual void keyring_remove(const std::string& entry) = 0;

    // Opens a file with the program the system assigns to it (a page in the
    // browser); false when the system could not open it.
    virtual bool open_document(const std::string& path) = 0;
    // Shows a file selected in the system's file manager (its folder where
    // the file manager cannot select); its outcome is not examined.
    virtual void show_in_file_manager(const std::string& path) = 0;
    // One running program a program folder: the running one listens for
    // later starts on the folder, each of which asks it to the front
    // (`to_front` is called on the main thread).
    virtual void listen_for_later_starts(const std::string& program_dir,
                                         std::function<void()> to_front) = 0;
    // Asks the folder's running program to the front; false when it cannot
    // be asked.
    virtual bool ask_running_to_front(const std::string& program_dir) = 0;
    // Starts a program file as a new process; its outcome is not examined.
    virtual void start_program(const std::string& path) = 0;
    // Ends the application (leaves the event loop).
    virtual void end_application() = 0;
};

} // namespace korvana
