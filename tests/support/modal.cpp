/*
 * Watches for a modal window from a timer, because the call that opens one with its own event loop
 * does not return until it closes. The timer fires within that loop, so the callback can work on
 * the window while the opening click is still waiting.
 */
#include "modal.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <gtest/gtest.h>

namespace korvana::test {

next_modal::next_modal(std::function<void(QWidget&)> inside, std::chrono::milliseconds deadline)
    : inside_(std::move(inside)), until_(std::chrono::steady_clock::now() + deadline),
      timer_(std::make_unique<QTimer>()) {
    timer_->setInterval(5);
    QObject::connect(timer_.get(), &QTimer::timeout, [this] { poll(); });
    timer_->start();
}

next_modal::~next_modal() {
    timer_->stop();
}

void next_modal::poll() {
    QWidget* window = QApplication::activeModalWidget();
    if (window && window->isVisible()) {
        // Stopped before `inside_` runs: the callback may process events itself, and a further
        // tick would enter it again for the same window.
        timer_->stop();
        shown_ = true;
        inside_(*window);
        if (window->isVisible())
            close_window(*window);
        return;
    }
    if (std::chrono::steady_clock::now() < until_)
        return;
    timer_->stop();
    ADD_FAILURE() << "no modal window appeared before the deadline";
}

bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds deadline) {
    const auto until = std::chrono::steady_clock::now() + deadline;
    // The condition is tested before the deadline, so one that already holds succeeds even with a
    // deadline of zero.
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

void close_window(QWidget& window) {
    if (auto* dialog = qobject_cast<QDialog*>(&window))
        dialog->reject();
    else
        window.close();
}

} // namespace korvana::test
