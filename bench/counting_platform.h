/*
 * Stands in for the user and the desktop, so that code driven through a real window runs on
 * without stopping. Messages and confirmations all pass through one private function that raises a
 * public counter, which a benchmark can read afterwards to see whether anything interrupted it.
 * Pickers, the password prompt, the keyring and the desktop calls return fixed answers and leave
 * the counter alone.
 */
#pragma once
// A platform layer for benchmarks: any box would wait for a user, so it is
// counted, reported on stderr and answered with Cancel.

#include "platform/platform.h"

#include <cstdio>
#include <optional>
#include <string>

namespace korvana::bench {

class counting_platform : public platform {
public:
    // Nothing here resets it, so a single box anywhere in list_ops_bench makes its final `boxes !=
    // 0` test fail the run.
    int boxes = 0;
    void warning(QWidget*, const std::string& text) override { report(text); }
    // The comma runs the void report first, then yields false as the answer.
    bool confirm(QWidget*, const std::string& text) override { return report(text), false; }
    bool confirm_list(QWidget*, const std::string& text, const std::vector<std::string>&,
                      const std::string&) override {
        return report(text), false;
    }
    choice confirm_or(QWidget*, const std::string& text, const std::string&) override {
        return report(text), choice::cancel;
    }
    void information(QWidget*, const std::string& text) override { report(text); }
    void error_box(QWidget*, const std::string& text) override { report(text); }
    // Refuses without writing to the string passed by reference.
    bool choose_folder(QWidget*, const std::string&, std::string&) override { return false; }
    std::optional<std::string> open_picture(QWidget*, const std::string&, const std::string&,
                                            const picture_previewer&) override {
        return std::nullopt;
    }
    std::optional<std::string> open_file(QWidget*, const std::string&,
                                         const std::string&) override {
        return std::nullopt;
    }
    std::optional<std::string> save_file(QWidget*, const std::string&,
                                         const std::string&) override {
        return std::nullopt;
    }
    std::optional<std::string> ask_password(QWidget*, const std::string&) override {
        return std::nullopt;
    }
    // Agrees with the read and write below: nothing is found and nothing is stored.
    bool keyring_available() override { return false; }
    std::optional<std::string> keyring_read(const std::string&) override { return std::nullopt; }
    bool keyring_write(const std::string&, const std::string&) override { return false; }
    void keyring_remove(const std::string&) override {}
    // Claims success though nothing opens.
    bool open_document(const std::string&) override { return true; }
    void show_in_file_manager(const std::string&) override {}
    // The callback is dropped and never called.
    void listen_for_later_starts(const std::string&, std::function<void()>) override {}
    bool ask_running_to_front(const std::string&) override { return false; }
    void start_program(const std::string&) override {}
    void end_application() override {}

private:
    void report(const std::string& text) {
        ++boxes;
        std::fprintf(stderr, "box: %s\n", text.c_str());
    }
};

} // namespace korvana::bench
