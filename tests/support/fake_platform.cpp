/*
 * Stands in for the user and the desktop while window code runs in a test. A call that shows a box
 * or asks something is first written to a public record, then answered at once from a queue or
 * flag the test filled beforehand, so nothing blocks. The keyring and the start listeners are
 * plain maps that test and code share. Answers must be queued before the call that uses them, in
 * the order the code asks.
 */
#include "fake_platform.h"

#include "store/files.h"

namespace korvana::test {

void fake_platform::warning(QWidget*, const std::string& text) {
    boxes.push_back({shown_box::warning, text});
}

bool fake_platform::confirm(QWidget*, const std::string& text) {
    boxes.push_back({shown_box::confirm, text});
    // The box is on record by now, so a test without a queued answer still sees the question,
    // answered with no.
    if (confirm_answers.empty())
        return false;
    const bool answer = confirm_answers.front();
    confirm_answers.pop_front();
    return answer;
}

// Recorded as the same box kind as confirm, so texts_of(confirm) mixes both in order of showing.
// other_buttons grows here alone, so its indexes don't match those of boxes.
choice fake_platform::confirm_or(QWidget*, const std::string& text, const std::string& other) {
    boxes.push_back({shown_box::confirm, text});
    other_buttons.push_back(other);
    if (choice_answers.empty())
        return choice::cancel;
    const choice answer = choice_answers.front();
    choice_answers.pop_front();
    return answer;
}

void fake_platform::information(QWidget*, const std::string& text) {
    boxes.push_back({shown_box::information, text});
}

void fake_platform::error_box(QWidget*, const std::string& text) {
    boxes.push_back({shown_box::error, text});
}

// `folder` goes both ways: the caller's start folder in, the chosen one out. A start folder that
// doesn't exist is emptied before it is recorded, and it stays empty for the caller even when the
// answer is a cancel.
bool fake_platform::choose_folder(QWidget*, const std::string& instruction, std::string& folder) {
    folder_instructions.push_back(instruction);
    if (!folder_exists(folder))
        folder.clear();
    folder_start_values.push_back(folder);
    if (folder_answers.empty())
        return false;
    auto answer = folder_answers.front();
    folder_answers.pop_front();
    // A queued nullopt cancels this one call and is used up, so a test can script a cancel
    // followed by a choice.
    if (!answer)
        return false;
    folder = *answer;
    return true;
}

std::optional<std::string> fake_platform::open_picture(QWidget*, const std::string& filter,
                                                       const std::string&,
                                                       const picture_previewer&) {
    picture_filters.push_back(filter);
    if (picture_answers.empty())
        return std::nullopt;
    auto answer = picture_answers.front();
    picture_answers.pop_front();
    return answer;
}

namespace {

// Shared by the choosers for opening and saving and by the password prompt, each with its own
// queue. The answer is copied before pop_front, which destroys the element that front() refers to.
std::optional<std::string> next_answer(std::deque<std::optional<std::string>>& answers) {
    if (answers.empty())
        return std::nullopt;
    auto answer = answers.front();
    answers.pop_front();
    return answer;
}

} // namespace

std::optional<std::string> fake_platform::open_file(QWidget*, const std::string&,
                                                    const std::string&) {
    return next_answer(file_answers);
}

std::optional<std::string> fake_platform::save_file(QWidget*, const std::string&,
                                                    const std::string&) {
    return next_answer(save_answers);
}

std::optional<std::string> fake_platform::ask_password(QWidget*, const std::string& text) {
    password_prompts.push_back(text);
    return next_answer(password_answers);
}

std::optional<std::string> fake_platform::keyring_read(const std::string& entry) {
    const auto found = keyring.find(entry);
    if (found == keyring.end())
        return std::nullopt;
    return found->second;
}

// Both flags must be on. A refused write leaves an earlier password of the entry as it was.
bool fake_platform::keyring_write(const std::string& entry, const std::string& password) {
    if (!keyring_reachable || !keyring_takes)
        return false;
    keyring[entry] = password;
    return true;
}

// Text "T", names "a" and "b" and question "Q" show as "T\r\ra\rb\r\rQ". Going through confirm
// puts the box under that kind and takes the answer from confirm_answers.
bool fake_platform::confirm_list(QWidget* parent, const std::string& text,
                                 const std::vector<std::string>& names,
                                 const std::string& question) {
    std::string shown = text + "\r\r";
    for (const std::string& name : names)
        shown += name + "\r";
    return confirm(parent, shown + "\r" + question);
}

// The path is recorded also when documents_open makes the call fail.
bool fake_platform::open_document(const std::string& path) {
    opened_documents.push_back(path);
    return documents_open;
}

void fake_platform::show_in_file_manager(const std::string& path) {
    shown_in_file_manager.push_back(path);
}

void fake_platform::listen_for_later_starts(const std::string& program_dir,
                                            std::function<void()> to_front) {
    // A second registration for the same folder replaces the first.
    listening[program_dir] = std::move(to_front);
}

bool fake_platform::ask_running_to_front(const std::string& program_dir) {
    const auto found = listening.find(program_dir);
    if (found == listening.end())
        return false;
    // Runs the listener within this call, so its effects are there when true comes back.
    found->second();
    return true;
}

void fake_platform::start_program(const std::string& path) {
    started_programs.push_back(path);
}

// Counts the request and returns, so the code under test runs on after it.
void fake_platform::end_application() {
    ++end_requests;
}

// Gives copies in order of showing, which outlast a later clear_boxes.
std::vector<std::string> fake_platform::texts_of(shown_box::kind_t kind) const {
    std::vector<std::string> texts;
    for (const auto& box : boxes)
        if (box.kind == kind)
            texts.push_back(box.text);
    return texts;
}

} // namespace korvana::test
