#pragma once
// Driving modal windows in window tests: run this inside the next modal
// window, with a deadline, so that a window that never appears (or never
// closes) fails the test in seconds instead of hanging it.

#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>

class QTimer;

namespace korvana::test {

inline constexpr std::chrono::milliseconds modal_deadline{5000};

// From its construction on, waits for a modal window to show; then runs
// `inside` with it and closes it if it is still open. When none shows before
// the deadline, the test fails. Create it before the click that opens the
// window.
class next_modal {
public:
    explicit next_modal(std::function<void(QWidget&)> inside,
                        std::chrono::milliseconds deadline = modal_deadline);
    ~next_modal();
    next_modal(const next_modal&) = delete;
    next_modal& operator=(const next_modal&) = delete;

    bool shown() const { return shown_; }

private:
    void poll();

    std::function<void(QWidget&)> inside_;
    std::chrono::steady_clock::time_point until_;
    std::unique_ptr<QTimer> timer_;
    bool shown_ = false;
};

// Processes events until `condition` holds; false when the deadline passed
// first.
bool wait_until(const std::function<bool()>& condition,
                std::chrono::milliseconds deadline = modal_deadline);

// Closes a modal window as its close box would (reject for a dialog).
void close_window(QWidget& window);

} // namespace korvana::test
