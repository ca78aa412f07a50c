#pragma once
// The modal window "Korvana - Shop prüfen": runs the shop check on a thread
// of its own with a progress line and a way to cancel, lists the findings
// and leads to each. A product or text is opened by the opener, to which the
// window returns the chosen place; a file is shown in the file manager.

#include "check/shop_check.h"

#include <QDialog>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QThread;
class QTimer;
class QTreeWidget;

namespace korvana {

class platform;

class Tcheck_window : public QDialog {
    Q_OBJECT
public:
    // `gather` takes what the program holds at the moment of each check.
    using check_gatherer = std::function<check_input()>;

    explicit Tcheck_window(platform& ui, QWidget* parent = nullptr);
    ~Tcheck_window() override;

    // Runs the check and shows the window. `note` is its first line. The
    // product or text the user chose to open, or nothing when the window was
    // closed.
    std::optional<finding_place> show_check(const std::string& note, check_gatherer gather);

    bool running() const { return worker_ != nullptr; }
    const std::vector<finding>& findings() const { return findings_; }

    QLabel* label_check_note;
    QTreeWidget* listview_findings;
    QLabel* label_check_summary;
    QPushButton* button_check_again;
    QPushButton* button_check_move;
    QPushButton* button_check_cancel;
    QPushButton* button_close;

public slots:
    void button_check_againClick();
    void button_check_moveClick();
    void button_check_cancelClick();
    void listview_findingsActivate();

protected:
    void done(int result) override;

private:
    void start_check();
    void check_finished();
    void show_progress();
    void show_findings();
    void stop_check();

    platform& ui_;
    check_gatherer gather_;
    check_input input_;
    std::unique_ptr<check_progress> progress_;
    file_hashes hashes_; // kept from check to check
    QThread* worker_ = nullptr;
    QTimer* progress_timer_;
    check_result result_;
    std::exception_ptr failure_;
    std::vector<finding> findings_;
    std::optional<finding_place> chosen_;
};

} // namespace korvana
