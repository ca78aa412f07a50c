// The test helper for modal windows: it runs inside the window that shows,
// and a window that never shows fails the test at the deadline.

#include "modal.h"

#include <QApplication>
#include <QDialog>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace korvana::test {
namespace {

TEST(next_modal, runs_inside_the_window_that_shows_and_closes_it) {
    QDialog dialog;
    QWidget* seen = nullptr;
    const next_modal modal([&](QWidget& window) { seen = &window; });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_TRUE(modal.shown());
    EXPECT_EQ(seen, &dialog);
}

TEST(next_modal, a_window_that_never_shows_fails_at_the_deadline) {
    EXPECT_NONFATAL_FAILURE(
        {
            const next_modal modal([](QWidget&) {}, std::chrono::milliseconds(50));
            EXPECT_TRUE(wait_until([] { return false; }, std::chrono::milliseconds(200)) == false);
        },
        "no modal window appeared before the deadline");
}

} // namespace
} // namespace korvana::test
