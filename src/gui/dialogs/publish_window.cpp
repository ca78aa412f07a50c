/*
 * Runs a job in a worker thread while a modal window shows how far it has got. run() resets the
 * window, starts the worker and stays in exec() until the worker's last queued call closes the
 * dialog; after that it joins the thread and rethrows what the job threw. Progress travels from
 * worker to window as queued calls, and the cancel wish travels back through the atomic flag,
 * which the job reads as the answer to each report.
 */
#include "dialogs/publish_window.h"

#include "platform/widget_text.h"
#include "store/codec.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>
#include <thread>

namespace korvana {

// Picks the unit by powers of 1024 and writes one decimal with a German comma: 1023 gives "1023
// Bytes", 1536 gives "1,5 KB" and 1572864 gives "1,5 MB".
QString byte_text(std::uint64_t bytes) {
    const QLocale german(QLocale::German, QLocale::Germany);
    if (bytes < 1024)
        return QStringLiteral("%1 Bytes").arg(bytes);
    if (bytes < 1024 * 1024)
        return german.toString(double(bytes) / 1024, 'f', 1) + QStringLiteral(" KB");
    return german.toString(double(bytes) / (1024 * 1024), 'f', 1) + QStringLiteral(" MB");
}

Tpublish_window::Tpublish_window(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Korvana - Shop veröffentlichen"));
    setModal(true);
    label_publish_file = new QLabel(this);
    label_publish_bytes = new QLabel(this);
    progressbar_publish = new QProgressBar(this);
    progressbar_publish->setRange(0, 1000);
    progressbar_publish->setTextVisible(false);
    button_publish_cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    label_publish_file->setAccessibleName(QStringLiteral("Datei"));
    label_publish_bytes->setAccessibleName(QStringLiteral("Übertragen"));
    progressbar_publish->setAccessibleName(QStringLiteral("Fortschritt"));
    button_publish_cancel->setAccessibleName(QStringLiteral("Abbrechen"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label_publish_file);
    layout->addWidget(label_publish_bytes);
    layout->addWidget(progressbar_publish);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(button_publish_cancel);
    layout->addLayout(buttons);
    setMinimumWidth(460);
    connect(button_publish_cancel, &QPushButton::clicked, this,
            &Tpublish_window::button_publish_cancelClick);
}

void Tpublish_window::run(const std::function<void(const publish_progress_report&)>& work) {
    cancelled_ = false;
    running_ = true;
    label_publish_file->setText(QStringLiteral("Verbindung zum Server wird aufgebaut ..."));
    label_publish_bytes->clear();
    progressbar_publish->setValue(0);
    button_publish_cancel->setEnabled(true);
    button_publish_cancel->setText(QStringLiteral("Abbrechen"));

    QPointer<Tpublish_window> window(this);
    // Called on the worker thread, where widgets must not be touched, so a copy of the progress is
    // queued to the window's own thread. The answer is read at once and does not wait for the
    // display.
    const publish_progress_report report = [this, window](const publish_progress& progress) {
        QMetaObject::invokeMethod(
            this,
            [this, window, progress] {
                if (window)
                    show_progress(progress);
            },
            Qt::QueuedConnection);
        return !cancelled_.load();
    };
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            work(report);
        } catch (...) {
            // An exception leaving a thread's function would end the program, so it is kept here
            // and thrown again by run().
            failure = std::current_exception();
        }
        // Queued after the reports the worker has posted, so those are shown before the window
        // closes. Work that ends before exec() has started still closes the window, because the
        // call waits for the event loop.
        QMetaObject::invokeMethod(
            this,
            [this] {
                running_ = false;
                accept();
            },
            Qt::QueuedConnection);
    });
    exec();
    // After the join the worker no longer uses the locals it captured by reference, and `failure`
    // can be read without a race.
    worker.join();
    running_ = false;
    if (failure)
        std::rethrow_exception(failure);
}

void Tpublish_window::show_progress(const publish_progress& progress) {
    if (progress.file == 0)
        return; // still connecting
    label_publish_file->setText(QStringLiteral("Datei %1 von %2: %3")
                                    .arg(progress.file)
                                    .arg(progress.files)
                                    .arg(path_to_qt(progress.path)));
    label_publish_bytes->setText(byte_text(progress.done) + QStringLiteral(" von ") +
                                 byte_text(progress.total));
    // The bar counts in thousandths, so large byte counts fit its int range: 512 of 2048 bytes
    // gives 250. A total of 0 shows a full bar instead of dividing by zero.
    progressbar_publish->setValue(progress.total ? int(progress.done * 1000 / progress.total)
                                                 : 1000);
}

void Tpublish_window::button_publish_cancelClick() {
    // Sets the flag and leaves the window open; the job learns of it from its next report.
    cancelled_ = true;
    button_publish_cancel->setEnabled(false);
    button_publish_cancel->setText(QStringLiteral("Wird abgebrochen ..."));
}

// While the job runs, closing becomes a cancel, since leaving exec() early would block the window
// in join().
void Tpublish_window::reject() {
    if (running_)
        button_publish_cancelClick();
    else
        QDialog::reject();
}

} // namespace korvana
