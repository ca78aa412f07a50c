#pragma once
// The modal window a publish runs in: file n of m, the bytes sent, a bar and
// "Abbrechen". The work runs in a worker thread, so the window keeps
// answering; a cancel lets the file being sent stop and the window close
// once the work has ended.

#include "publish/publish_run.h"

#include <QDialog>

#include <atomic>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace korvana {

class Tpublish_window : public QDialog {
    Q_OBJECT
public:
    explicit Tpublish_window(QWidget* parent = nullptr);

    // Shows the window and runs `work` in a worker thread until it ends;
    // `work` reports through the function it is given, which answers false
    // once the user has cancelled (a report of file 0 only asks, while the
    // connection is made). What `work` throws is thrown here.
    void run(const std::function<void(const publish_progress_report&)>& work);

    QLabel* label_publish_file;
    QLabel* label_publish_bytes;
    QProgressBar* progressbar_publish;
    QPushButton* button_publish_cancel;

public slots:
    void button_publish_cancelClick();
    // Escape and the close box cancel too, and wait for the work's end.
    void reject() override;

private:
    void show_progress(const publish_progress& progress);

    std::atomic<bool> cancelled_{false};
    bool running_ = false;
};

// "1,5 KB", "12,3 MB": a byte count as the window shows it.
QString byte_text(std::uint64_t bytes);

} // namespace korvana
