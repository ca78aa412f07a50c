// Runs the window tests on the offscreen platform.
#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName("Korvana - Verwaltung");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
