#pragma once
// The platform layer over Qt: message boxes, the folder chooser, the
// open-picture dialog, opening a document, starting a program and ending the application.
// The keyring is in a file of its own per system (keyring_*.cpp, chosen by the build).

#include "platform/platform.h"

#include <QString>

#include <memory>

namespace korvana {

class later_starts;

class qt_platform : public platform {
public:
    // Every box and chooser gives the keyboard focus back to the window that
    // asked (focus_return.h). Needs the application object.
    qt_platform();

    void warning(QWidget* parent, const std::string& text) override;
    bool confirm(QWidget* parent, const std::string& text) override;
    bool confirm_list(QWidget* parent, const std::string& text,
                      const std::vector<std::string>& names, const std::string& question) override;
    choice confirm_or(QWidget* parent, const std::string& text, const std::string& other) override;
    void information(QWidget* parent, const std::string& text) override;
    void error_box(QWidget* parent, const std::string& text) override;
    bool choose_folder(QWidget* parent, const std::string& instruction,
                       std::string& folder) override;
    std::optional<std::string> open_picture(QWidget* parent, const std::string& filter,
                                            const std::string& default_extension,
                                            const picture_previewer& preview) override;
    std::optional<std::string> save_file(QWidget* parent, const std::string& title,
                                         const std::string& suggested) override;
    std::optional<std::string> open_file(QWidget* parent, const std::string& title,
                                         const std::string& start) override;
    std::optional<std::string> ask_password(QWidget* parent, const std::string& text) override;
    bool keyring_available() override;
    std::optional<std::string> keyring_read(const std::string& entry) override;
    bool keyring_write(const std::string& entry, const std::string& password) override;
    void keyring_remove(const std::string& entry) override;
    bool open_document(const std::string& path) override;
    void show_in_file_manager(const std::string& path) override;
    void listen_for_later_starts(const std::string& program_dir,
                                 std::function<void()> to_front) override;
    bool ask_running_to_front(const std::string& program_dir) override;
    void start_program(const std::string& path) override;
    void end_application() override;

    ~qt_platform() override;

private:
    std::unique_ptr<later_starts> later_starts_;
    // Where the next picture choice starts: the folder of the last one, at
    // first the user's picture folder.
    QString picture_folder_;
};

// Where the folder chooser starts when it is given no existing folder: the
// user's documents on Windows, the home folder elsewhere.
QString own_start_folder();

// A filter of the form "JPG-Dateien (*.jpg)|*.jpg|Alle Dateien|*.*" in Qt's
// form: "JPG-Dateien (*.jpg);;Alle Dateien (*)".
QString qt_file_filter(const std::string& filter);

// Brings a window to the front: restored when minimised, raised, active; a
// modal window open above it comes along.
void bring_to_front(QWidget& window);

// A message as a box shows it: every CR LF, lone CR or lone LF is a line break.
QString box_text(const std::string& text);

} // namespace korvana
