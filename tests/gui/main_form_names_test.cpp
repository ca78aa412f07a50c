// Every control of every window has a name a screen reader can announce, and
// every field is reachable through its label.
#include "main_form_fixture.h"

#include "dialogs/categorie_form.h"
#include "dialogs/product_form.h"
#include "dialogs/readin_window.h"
#include "secondary_windows.h"
#include "widgets/list_find_field.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace korvana::test {
namespace {

class control_names_test : public main_form_test {
protected:
    static bool has_buddy(QWidget* window, QWidget* field) {
        for (QLabel* label : window->findChildren<QLabel*>())
            if (label->buddy() == field)
                return true;
        return false;
    }

    static void expect_named(QWidget* window) {
        for (QWidget* control : window->findChildren<QWidget*>()) {
            const bool field = qobject_cast<QLineEdit*>(control) ||
                               qobject_cast<QPlainTextEdit*>(control) ||
                               qobject_cast<QAbstractItemView*>(control);
            if (auto* button = qobject_cast<QAbstractButton*>(control)) {
                EXPECT_FALSE(button->text().isEmpty() && button->accessibleName().isEmpty())
                    << window->windowTitle().toStdString() << ": a button without a name";
            }
            if (!field || control->objectName() == QLatin1String("qt_scrollarea_viewport"))
                continue;
            if (qobject_cast<list_find_field*>(control)) // reached by Ctrl+F, not by a label
                continue;
            SCOPED_TRACE(window->windowTitle().toStdString() + ": " +
                         control->metaObject()->className());
            EXPECT_FALSE(control->accessibleName().isEmpty());
            const auto* edit = qobject_cast<QLineEdit*>(control);
            if (!(edit && edit->isReadOnly() && !has_buddy(window, control))) {
                EXPECT_TRUE(has_buddy(window, control)) << control->accessibleName().toStdString();
            }
        }
    }
};

TEST_F(control_names_test, every_window_names_its_controls) {
    start();
    create_secondary_windows(ui, *form);
    expect_named(form.get());
    expect_named(form->product_form);
    expect_named(form->categorie_form);
    expect_named(form->readin_window);
}

} // namespace
} // namespace korvana::test
