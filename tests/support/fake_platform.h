#pragma once
// A scripted platform layer for window tests: records every box and answers
// choosers and confirmations from queues.

#include "platform/platform.h"

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace korvana::test {

struct shown_box {
    enum kind_t { warning, confirm, error, information } kind;
    std::string text;
};

class fake_platform : public platform {
public:
    void warning(QWidget*, const std::string& text) override;
    bool confirm(QWidget*, const std::string& text) override;
    // Shown as one confirm box: the text, the names a line each, the question.
    bool confirm_list(QWidget*, const std::string& text, const std::vector<std::string>& names,
                      const std::string& question) override;
    choice confirm_or(QWidget*, const std::string& text, const std::string& other) override;
    void information(QWidget*, const std::string& text) override;
    void error_box(QWidget*, const std::string& text) override;
    bool choose_folder(QWidget*, const std::string& instruction, std::string& folder) override;
    std::optional<std::string> open_picture(QWidget*, const std::string& filter,
                                            const std::string& default_extension,
                                            const picture_previewer&) override;
    std::optional<std::string> open_file(QWidget*, const std::string& title,
                                         const std::string& start) override;
    std::optional<std::string> save_file(QWidget*, const std::string& title,
                                         const std::string& suggested) override;
    std::optional<std::string> ask_password(QWidget*, const std::string& text) override;
    bool keyring_available() override { return keyring_reachable; }
    std::optional<std::string> keyring_read(const std::string& entry) override;
    bool keyring_write(const std::string& entry, const std::string& password) override;
    void keyring_remove(const std::string& entry) override { keyring.erase(entry); }
    bool open_document(const std::string& path) override;
    void show_in_file_manager(const std::string& path) override;
    void listen_for_later_starts(const std::string& program_dir,
                                 std::function<void()> to_front) override;
    bool ask_running_to_front(const std::string& program_dir) override;
    void start_program(const std::string& path) override;
    void end_application() override;

    // Answers, taken front first; an empty queue answers Cancel / no choice.
    std::deque<bool> confirm_answers;
    std::deque<choice> choice_answers;                     // of confirm_or
    std::deque<std::optional<std::string>> folder_answers; // nullopt: cancel
    std::deque<std::optional<std::string>> picture_answers;
    std::deque<std::optional<std::string>> file_answers;
    std::deque<std::optional<std::string>> save_answers; // of save_file
    std::deque<std::optional<std::string>> password_answers;
    bool documents_open = true; // whether the system opens a document
    // The running program's answer to a later start, by program folder.
    std::map<std::string, std::function<void()>> listening;
    // The keyring: entry -> password; one that cannot be reached, or that
    // is there and takes nothing.
    std::map<std::string, std::string> keyring;
    bool keyring_reachable = true;
    bool keyring_takes = true;

    // What happened.
    std::vector<shown_box> boxes;
    std::vector<std::string> other_buttons; // the third button of each confirm_or
    std::vector<std::string> folder_instructions;
    std::vector<std::string> folder_start_values;
    std::vector<std::string> picture_filters;
    std::vector<std::string> password_prompts;
    std::vector<std::string> opened_documents;
    std::vector<std::string> shown_in_file_manager;
    std::vector<std::string> started_programs;
    int end_requests = 0;

    std::vector<std::string> texts_of(shown_box::kind_t kind) const;
    std::vector<std::string> warnings() const { return texts_of(shown_box::warning); }
    std::vector<std::string> errors() const { return texts_of(shown_box::error); }
    std::vector<std::string> informations() const { return texts_of(shown_box::information); }
    void clear_boxes() { boxes.clear(); }
};

} // namespace korvana::test
