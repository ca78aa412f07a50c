#pragma once
// A copy of the repository's demo shop, imported through the Options tab as a
// new user does, and the program restarted on its working copies.

#include "main_form_fixture.h"
#include "modal.h"
#include "source_paths.h"

#include "dialogs/readin_window.h"
#include "secondary_windows.h"

#include <QPushButton>

namespace korvana::test {

class demo_shop_test : public main_form_test {
protected:
    const std::string original = source_path("demo-shop");
    temp_folder copy;

    std::string demo_data() const { return copy.file("data/"); }

    // A copy of the demo shop imported through the Options tab, then the
    // restarted program on its working copies.
    void import_demo_shop() {
        copy_tree(original, copy.path());
        write_config(demo_data(), "300", "300");
        start();
        create_secondary_windows(ui, *form);
        ui.confirm_answers.push_back(true);
        ui.folder_answers.push_back(demo_data());
        const next_modal modal([this](QWidget&) { form->readin_window->button_readin->click(); });
        form->button_options_readin->click();
        ASSERT_TRUE(ui.errors().empty()) << ui.errors().front();
        ASSERT_EQ(ui.started_programs.size(), 1u);

        form.reset();
        start();
        create_secondary_windows(ui, *form);
    }
};

} // namespace korvana::test
