// The production platform layer: the real Qt message boxes, closed from a
// timer, and the translation of file filters.

#include "modal.h"
#include "platform/qt_platform.h"
#include "platform/widget_text.h"
#include "store/codec.h"
#include "store/files.h"
#include "store/native_path.h"
#include "temp_folder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace korvana::test {
namespace {

// Drives the platform layer against real Qt windows. A call such as ui.warning blocks until its
// box is closed, so a test first creates a next_modal whose callback runs while the window is
// open, notes what it shows and then answers it by click, key or close. The notes go into a
// seen_box owned by the test, which checks them once the call has returned. Further tests follow
// the keyboard focus across nested windows, compare folder paths between Qt and the core,
// translate file filters and start a second process.
struct seen_box {
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    Qt::TextFormat format = Qt::AutoText;
};

// Waits for the modal box, notes what it shows and hands it to `answer`.
std::unique_ptr<next_modal> when_box_appears(seen_box& seen,
                                             std::function<void(QMessageBox&)> answer) {
    // The callback runs after this function has returned. So `answer` is copied into it, while
    // `seen` is held by reference and must outlive the returned object.
    return std::make_unique<next_modal>([&seen, answer](QWidget& window) {
        auto* box = qobject_cast<QMessageBox*>(&window);
        // A failed ASSERT leaves only this callback, not the test that is waiting in the blocking
        // call.
        ASSERT_NE(box, nullptr);
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        seen.format = box->textFormat();
        // Labels are appended, whereas the other fields are overwritten. A test that reuses one
        // seen_box has to check the buttons after its first box.
        for (QAbstractButton* button : box->buttons())
            seen.buttons << button->text();
        answer(*box);
    });
}

// Waits for the modal file dialog and hands it to `answer`.
std::unique_ptr<next_modal> when_file_dialog_appears(std::function<void(QFileDialog&)> answer) {
    return std::make_unique<next_modal>([answer](QWidget& window) {
        auto* dialog = qobject_cast<QFileDialog*>(&window);
        ASSERT_NE(dialog, nullptr);
        answer(*dialog);
    });
}

// Compares the whole visible label. If no button carries it, nothing is clicked and the box stays
// open.
void click(QMessageBox& box, const QString& text) {
    for (QAbstractButton* button : box.buttons())
        if (button->text() == text)
            QTest::mouseClick(button, Qt::LeftButton);
}

TEST(qt_platform_test, the_warning_box_shows_title_text_icon_and_one_ok_button) {
    qt_platform ui;
    seen_box seen;
    {
        const auto modal = when_box_appears(seen, [](QMessageBox& box) { click(box, "OK"); });
        // Each \r has to arrive as \n, so the double \r gives an empty line between the two
        // sentences.
        ui.warning(nullptr, "Das gewählte Verzeichnis ist nicht korrekt!\r\r"
                            "Beispiel für einen korrekten Verzeichnis-Pfad:\r<b>x</b>");
    }
    EXPECT_EQ(seen.title, "Warning");
    EXPECT_EQ(seen.text, QString::fromUtf8("Das gewählte Verzeichnis ist nicht korrekt!\n\n"
                                           "Beispiel für einen korrekten Verzeichnis-Pfad:\n"
                                           "<b>x</b>"));
    // As plain text the box shows <b>x</b> literally; as rich text the tags would vanish and x
    // would be bold.
    EXPECT_EQ(seen.format, Qt::PlainText);
    EXPECT_EQ(seen.icon, QMessageBox::Warning);
    EXPECT_EQ(seen.buttons, QStringList{"OK"});
}

TEST(qt_platform_test, the_error_box_is_titled_with_the_program) {
    qt_platform ui;
    seen_box seen;
    {
        // Escape works here without a Cancel button because Qt takes the only button of a message
        // box as its escape button.
        const auto modal =
            when_box_appears(seen, [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); });
        ui.error_box(nullptr, "Cannot open file /x/agb.dat.");
    }
    EXPECT_EQ(seen.title, "Korvana - Verwaltung");
    EXPECT_EQ(seen.text, "Cannot open file /x/agb.dat.");
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    EXPECT_EQ(seen.buttons, QStringList{"OK"});
}

TEST(qt_platform_test, the_confirmation_answers_ok_only_for_ok) {
    qt_platform ui;
    seen_box seen;
    {
        const auto modal = when_box_appears(seen, [](QMessageBox& box) { click(box, "OK"); });
        EXPECT_TRUE(ui.confirm(nullptr, "Wirklich?"));
    }
    EXPECT_EQ(seen.title, "Confirm");
    EXPECT_EQ(seen.icon, QMessageBox::Question);
    // Checked before the next box opens: after a second one the list would hold four labels, OK
    // and Cancel twice.
    EXPECT_EQ(seen.buttons, (QStringList{"OK", "Cancel"}));

    {
        const auto modal = when_box_appears(seen, [](QMessageBox& box) { click(box, "Cancel"); });
        EXPECT_FALSE(ui.confirm(nullptr, "Wirklich?"));
    }
    {
        const auto modal =
            when_box_appears(seen, [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); });
        EXPECT_FALSE(ui.confirm(nullptr, "Wirklich?"));
    }
    {
        const auto modal = when_box_appears(seen, [](QMessageBox& box) { box.close(); });
        EXPECT_FALSE(ui.confirm(nullptr, "Wirklich?"));
    }
}

// After a box the keyboard focus is back where it was, also when the box
// asked from a dialog that closes afterwards (the question about a renumbered
// category's products): without it no window would have the focus.
TEST(qt_platform_test, the_focus_returns_to_the_window_that_asked) {
    qt_platform ui;
    QWidget window;
    auto* list = new QLineEdit(&window);
    // A second field gives the focus another place to land, so the checks on `list` can fail.
    new QLineEdit(&window);
    window.show();
    window.activateWindow();
    // focusWidget() names a widget only while a window of the program has the focus, so the window
    // must be active first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    seen_box seen;
    const auto focus_on = [](QWidget* widget) {
        // Activation and focus changes arrive as events, so the check waits for them instead of
        // comparing once.
        return wait_until([widget] { return QApplication::focusWidget() == widget; });
    };
    list->setFocus();
    ASSERT_TRUE(focus_on(list));
    {
        const auto modal = when_box_appears(seen, [](QMessageBox& box) { click(box, "OK"); });
        ui.warning(&window, "Hinweis");
    }
    EXPECT_TRUE(focus_on(list));

    QDialog dialog(&window);
    auto* field = new QLineEdit(&dialog);
    // Must exist before exec() blocks. Its callback runs inside the dialog's event loop and opens
    // a second modal window there, which gets a next_modal of its own.
    const next_modal in_dialog([&](QWidget&) {
        // The field takes the focus only once the dialog is the active window.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
        field->setFocus();
        EXPECT_TRUE(focus_on(field));
        {
            const auto modal = when_box_appears(seen, [](QMessageBox& box) { click(box, "OK"); });
            EXPECT_TRUE(ui.confirm(&dialog, "Sollen sie mit?"));
        }
        EXPECT_TRUE(focus_on(field));
        // Ends exec() while the focus is in a field of the closing dialog, so the focus has to go
        // back to the main window's list.
        dialog.accept();
    });
    dialog.exec();
    EXPECT_TRUE(in_dialog.shown());
    EXPECT_TRUE(focus_on(list));
}

// The third button is the default, so Enter takes it; Escape and closing
// the box are Cancel.
TEST(qt_platform_test, the_three_button_question_answers_by_its_buttons) {
    qt_platform ui;
    const std::string other = "Alles speichern und beenden";
    seen_box seen;
    QString default_button;
    // Asks the same question once per answer. The return value is computed while `modal` is still
    // alive, so the box is answered before the helper goes.
    const auto ask = [&](std::function<void(QMessageBox&)> answer) {
        const auto modal = when_box_appears(seen, [&, answer](QMessageBox& box) {
            // Read before the answer closes the box, as the box can't be asked afterwards.
            default_button = box.defaultButton()->text();
            answer(box);
        });
        return ui.confirm_or(nullptr, "Ungespeichert:\r- AGB", other);
    };
    EXPECT_EQ(ask([](QMessageBox& box) { click(box, "OK"); }), choice::ok);
    EXPECT_EQ(seen.title, "Confirm");
    EXPECT_EQ(seen.text, "Ungespeichert:\n- AGB");
    EXPECT_EQ(seen.icon, QMessageBox::Question);
    EXPECT_EQ(seen.buttons, (QStringList{"OK", "Alles speichern und beenden", "Cancel"}));
    EXPECT_EQ(default_button, "Alles speichern und beenden");

    EXPECT_EQ(ask([](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); }), choice::other);
    EXPECT_EQ(ask([](QMessageBox& box) { click(box, "Cancel"); }), choice::cancel);
    EXPECT_EQ(ask([](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); }), choice::cancel);
    EXPECT_EQ(ask([](QMessageBox& box) { box.close(); }), choice::cancel);
}

TEST(qt_platform_test, the_folder_chooser_starts_in_an_existing_folder_or_empty) {
    qt_platform ui;
    temp_folder folder;
    // "Läden – neu": Qt's dialog and the core must name the same folder.
    const std::string shop = folder.file(text_to_path("L\xE4"
                                                      "den \x96 neu"));
    // The folder must really exist, since a missing start folder is replaced by the user's own
    // one.
    std::filesystem::create_directory(native_path(shop));

    // A missing start folder, or none, opens the user's own folder.
    for (std::string start : {folder.file("fehlt"), std::string()}) {
        QString title;
        QString opened_in;
        {
            const auto modal = when_file_dialog_appears([&](QFileDialog& dialog) {
                title = dialog.windowTitle();
                opened_in = dialog.directory().absolutePath();
                dialog.reject();
            });
            // `start` is passed in and changed: for the missing folder it begins as a path and is
            // empty afterwards, even though the dialog was cancelled.
            EXPECT_FALSE(ui.choose_folder(nullptr, "Korvana-Data-Verzeichnis wählen", start));
        }
        EXPECT_EQ(start, "");
        EXPECT_EQ(title, QString::fromUtf8("Korvana-Data-Verzeichnis wählen"));
        EXPECT_EQ(opened_in, QDir(own_start_folder()).absolutePath());
    }
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
#ifdef _WIN32
    const bool in_documents = QDir(documents).exists();
#else
    const bool in_documents = false;
#endif
    // On Windows this is the documents folder if it exists, otherwise the home folder; on other
    // systems it is the home folder.
    EXPECT_EQ(own_start_folder(), in_documents ? documents : QDir::homePath());

    std::string start;

    start = shop;
    QString opened_in;
    {
        const auto modal = when_file_dialog_appears([&](QFileDialog& dialog) {
            opened_in = dialog.directory().absolutePath();
            // accept() is protected in QFileDialog, so it is called by name through the
            // meta-object.
            QMetaObject::invokeMethod(&dialog, "accept");
        });
        EXPECT_TRUE(ui.choose_folder(nullptr, "Korvana-Data-Verzeichnis wählen", start));
    }
    // Turns Qt's path back into the core's form, with native separators and the core's encoding;
    // it must equal `shop` byte for byte.
    EXPECT_EQ(path_from_qt(QDir::toNativeSeparators(opened_in)), shop);
    EXPECT_EQ(start, shop);
    EXPECT_TRUE(folder_exists(start));
}

TEST(qt_platform_test, file_filters_take_qt_form) {
    // The first name already ends in its pattern, so (*.jpg) isn't added twice. *.* becomes *,
    // because in Qt the former would demand a dot in the name.
    EXPECT_EQ(qt_file_filter("JPG-Dateien (*.jpg)|*.jpg|Alle Dateien|*.*"),
              "JPG-Dateien (*.jpg);;Alle Dateien (*)");
    // Qt separates the patterns of one filter by spaces, so the semicolon is replaced.
    EXPECT_EQ(qt_file_filter("Bilder|*.jpg;*.jpeg"), "Bilder (*.jpg *.jpeg)");
}

// A later start on the folder, in a process of its own as the program's is:
// the running window comes to the front, restored from the task bar.
TEST(qt_platform_test, a_later_start_brings_the_running_window_to_the_front) {
    temp_folder folder;
    qt_platform ui;
    QWidget window;
    window.setWindowTitle(QStringLiteral("Korvana - Verwaltung"));
    window.showMinimized();
    QWidget other;
    other.show();
    // Another window is made active first, so that the minimized one has to win the front back.
    other.activateWindow();
    QTRY_VERIFY(other.isActiveWindow());
    int calls = 0;
    ui.listen_for_later_starts(folder.path(), [&] {
        ++calls;
        bring_to_front(window);
    });
    QProcess later;
    later.start(QCoreApplication::applicationDirPath() + QStringLiteral("/front_request"),
                {path_to_qt(folder.path())});
    // Waiting for the process runs no event loop here, so the callback may still be pending when
    // it ends. The QTRY_COMPARE below handles events until the call has come.
    ASSERT_TRUE(later.waitForFinished(60000)) << later.errorString().toStdString();
    EXPECT_EQ(later.exitCode(), 0);
    QTRY_COMPARE(calls, 1);
    EXPECT_FALSE(window.isMinimized());
    QTRY_VERIFY(window.isActiveWindow());
    // Checked again after more events have been handled, so a second call for the same request
    // would show.
    EXPECT_EQ(calls, 1);
}

} // namespace
} // namespace korvana::test
