/*
 * Runs the shop check on a worker thread and lists what it finds. start_check gathers the input
 * and starts the thread, which leaves its outcome in result_ or failure_; meanwhile a timer turns
 * progress_ into the status line. The thread's finished signal brings control back to
 * check_finished, which fills the list or reports the failure. A non-null worker_ means that a
 * check still owns the input, result and hashes, so a restart, closing and the destructor all go
 * through stop_check, which cancels and waits, before anything is reused or destroyed.
 */
#include "dialogs/check_window.h"

#include "check/unused_pictures.h"
#include "platform/guard.h"
#include "platform/platform.h"
#include "platform/widget_text.h"
#include "publish/shop_files.h"
#include "shop/text_pages.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace korvana {
namespace {

QString utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Both the state of the move button and the move itself use this selection, so the button is
// enabled exactly when there is something to move.
std::vector<std::string> unused_picture_paths(const std::vector<finding>& findings) {
    std::vector<std::string> paths;
    for (const finding& f : findings)
        if (f.rule == check_rule::picture_without_product)
            paths.push_back(f.place.path);
    return paths;
}

} // namespace

Tcheck_window::Tcheck_window(platform& ui, QWidget* parent) : QDialog(parent), ui_(ui) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);
    setWindowTitle(QStringLiteral("Korvana - Shop prüfen"));

    label_check_note = new QLabel(this);
    label_check_note->setWordWrap(true);
    listview_findings = new QTreeWidget(this);
    listview_findings->setColumnCount(3);
    listview_findings->setHeaderLabels(
        {QStringLiteral("Art"), QStringLiteral("Wo"), QStringLiteral("Was")});
    listview_findings->setRootIsDecorated(false);
    listview_findings->setUniformRowHeights(true);
    listview_findings->setAllColumnsShowFocus(true);
    listview_findings->setAccessibleName(QStringLiteral("Befunde"));
    listview_findings->header()->setStretchLastSection(true);
    listview_findings->setColumnWidth(0, 70);
    listview_findings->setColumnWidth(1, 200);
    label_check_summary = new QLabel(this);
    button_check_again = new QPushButton(QStringLiteral("&Erneut prüfen"), this);
    button_check_move = new QPushButton(QStringLiteral("In die &Sicherung verschieben"), this);
    button_check_move->setToolTip(
        QStringLiteral("Die Bilder, die kein Produkt benutzt, aus dem Shop in eine Sicherung"));
    button_check_cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    button_close = new QPushButton(QStringLiteral("Schließen"), this);
    // Buttons in a QDialog are auto-default unless told otherwise. Return in the list would then
    // press one of them as well as activate the finding.
    for (QPushButton* button :
         {button_check_again, button_check_move, button_check_cancel, button_close})
        button->setAutoDefault(false);

    auto* status = new QHBoxLayout;
    status->addWidget(label_check_summary, 1);
    status->addWidget(button_check_cancel);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(button_check_move);
    buttons->addStretch();
    buttons->addWidget(button_check_again);
    buttons->addWidget(button_close);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->addWidget(label_check_note);
    column->addWidget(listview_findings, 1);
    column->addLayout(status);
    column->addLayout(buttons);

    setTabOrder(listview_findings, button_check_cancel);
    setTabOrder(button_check_cancel, button_check_move);
    setTabOrder(button_check_move, button_check_again);
    setTabOrder(button_check_again, button_close);
    resize(640, 420);
    move(200, 200);

    progress_timer_ = new QTimer(this);
    progress_timer_->setInterval(100);
    connect(progress_timer_, &QTimer::timeout, this, [this] { show_progress(); });
    connect(listview_findings, &QTreeWidget::itemActivated, this,
            [this] { run_guarded(ui_, this, [this] { listview_findingsActivate(); }); });
    connect_click(button_check_again, ui_, this, [this] { button_check_againClick(); });
    connect_click(button_check_move, ui_, this, [this] { button_check_moveClick(); });
    connect_click(button_check_cancel, ui_, this, [this] { button_check_cancelClick(); });
    connect_click(button_close, ui_, this, [this] { reject(); });
}

// The worker reads and writes members of this window, so it must have ended before they are
// destroyed.
Tcheck_window::~Tcheck_window() {
    stop_check();
}

std::optional<finding_place> Tcheck_window::show_check(const std::string& note,
                                                       check_gatherer gather) {
    gather_ = std::move(gather);
    // Forgets the choice of an earlier showing, which would otherwise be returned when the window
    // is just closed.
    chosen_.reset();
    label_check_note->setText(utf8(note));
    // Started before exec(), which blocks until the window closes; its event loop then serves the
    // timer and the finished signal.
    start_check();
    listview_findings->setFocus();
    exec();
    return chosen_;
}

void Tcheck_window::start_check() {
    // A check still running uses the input and progress that are replaced below, so it has to end
    // first.
    stop_check();
    input_ = gather_();
    findings_.clear();
    listview_findings->clear();
    // A fresh object for each run, so that a cancel request from the last one does not stop this
    // one.
    progress_ = std::make_unique<check_progress>();
    failure_ = nullptr;
    worker_ = QThread::create([this] {
        try {
            result_ = check_shop(input_, *progress_, hashes_);
        } catch (...) {
            // An exception leaving the thread's function would end the program, so it is kept here
            // and rethrown by check_finished in the window's thread.
            failure_ = std::current_exception();
        }
    });
    // With this window as the context object, the call is queued to the window's thread, where
    // widgets may be touched. It runs guarded because check_finished can throw and Qt does not
    // support exceptions leaving a slot.
    connect(worker_, &QThread::finished, this,
            [this] { run_guarded(ui_, this, [this] { check_finished(); }); });
    button_check_again->setEnabled(false);
    button_check_move->setEnabled(false);
    button_check_cancel->setVisible(true);
    button_check_cancel->setEnabled(true);
    // Shows the first step at once; the timer fires only after 100 ms.
    show_progress();
    progress_timer_->start();
    worker_->start();
}

// Waits for a running check to end, cancelled; its result is dropped.
void Tcheck_window::stop_check() {
    if (!worker_)
        return;
    progress_->cancel = true;
    // Disconnected before the wait, so that a thread ending during the wait no longer reports to
    // check_finished.
    worker_->disconnect(this);
    worker_->wait();
    delete worker_;
    worker_ = nullptr;
    progress_timer_->stop();
}

void Tcheck_window::check_finished() {
    // The call is queued and can arrive after stop_check has already dropped the worker; there is
    // nothing left to take over then.
    if (!worker_)
        return;
    // The finished signal is emitted shortly before the thread has really ended, and a QThread
    // must not be deleted while it runs.
    worker_->wait();
    worker_->deleteLater();
    worker_ = nullptr;
    progress_timer_->stop();
    button_check_again->setEnabled(true);
    button_check_cancel->setVisible(false);
    if (failure_) {
        label_check_summary->setText(QStringLiteral("Die Prüfung konnte nicht beendet werden."));
        // The buttons and the summary are set before the throw, so the user can start another
        // check after a failure. The exchange empties failure_, so the error is reported once.
        std::rethrow_exception(std::exchange(failure_, nullptr));
    }
    // The list stays empty and the move button disabled, as start_check left them; partial
    // findings are not shown.
    if (result_.cancelled) {
        label_check_summary->setText(QStringLiteral("Die Prüfung wurde abgebrochen."));
        return;
    }
    findings_ = std::move(result_.findings);
    show_findings();
}

void Tcheck_window::show_progress() {
    if (!progress_)
        return;
    const check_step step = progress_->step;
    QString line = QStringLiteral("Prüfe ") + utf8(check_step_name(step)) + QStringLiteral(" …");
    // The worker may change total at any time, so one reading serves both the test and the text.
    // Up to 100 items only the step is named; 40 of 2500 adds "40 von 2.500".
    if (const std::size_t total = progress_->total; total > 100) {
        const QLocale german(QLocale::German);
        line += QStringLiteral(" ") + german.toString(static_cast<qulonglong>(progress_->done)) +
                QStringLiteral(" von ") + german.toString(static_cast<qulonglong>(total));
    }
    label_check_summary->setText(line);
}

void Tcheck_window::show_findings() {
    listview_findings->setUpdatesEnabled(false);
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(findings_.size()));
    // Row i shows findings_[i], and listview_findingsActivate relies on it, so the rows must not
    // be sorted or filtered on their own.
    for (const finding& f : findings_)
        items << new QTreeWidgetItem(
            {utf8(kind_name(kind_of(f.rule))), utf8(f.where), utf8(f.what)});
    listview_findings->addTopLevelItems(items);
    // The places as wide as they need, within half the window.
    listview_findings->resizeColumnToContents(1);
    // In a list 600 wide, a column that needs 400 gets 300, and one that needs 80 gets 120.
    listview_findings->setColumnWidth(
        1, std::clamp(listview_findings->columnWidth(1), 120, listview_findings->width() / 2));
    listview_findings->setUpdatesEnabled(true);
    if (!items.isEmpty())
        listview_findings->setCurrentItem(items.front());
    label_check_summary->setText(utf8(findings_summary(findings_)));
    button_check_move->setEnabled(!unused_picture_paths(findings_).empty());
}

void Tcheck_window::button_check_againClick() {
    start_check();
    listview_findings->setFocus();
}

void Tcheck_window::button_check_cancelClick() {
    // Only sets the flag and returns, unlike stop_check. The check ends when it notices the flag,
    // and check_finished then updates the window.
    if (progress_)
        progress_->cancel = true;
}

void Tcheck_window::button_check_moveClick() {
    const std::vector<std::string> paths = unused_picture_paths(findings_);
    if (paths.empty() || !ui_.confirm(this, unused_pictures_question(paths.size())))
        return;
    move_unused_pictures(input_.data_dir, input_.program_dir, paths);
    // The findings still name the moved pictures, so the shop is checked again.
    start_check();
}

void Tcheck_window::listview_findingsActivate() {
    const int row = listview_findings->indexOfTopLevelItem(listview_findings->currentItem());
    if (row < 0 || row >= static_cast<int>(findings_.size()))
        return;
    const finding_place& place = findings_[static_cast<std::size_t>(row)].place;
    // A file opens outside the program and the window stays; any other place is handed back
    // through show_check, which ends the window.
    if (place.kind == place_kind::file) {
        ui_.show_in_file_manager(local_path_of(shop_root(input_.data_dir), place.path));
        return;
    }
    chosen_ = place;
    accept();
}

// accept(), reject() and the title bar's close button all end up here, so no way of closing the
// dialog leaves the worker running.
void Tcheck_window::done(int result) {
    stop_check();
    QDialog::done(result);
}

} // namespace korvana
