// The demo shop of the repository is a shop the program writes: imported and
// then saved on every tab without a change, it comes back byte for byte.
#include "main_form_fixture.h"

#include "app/windows.h"
#include "import/readin_window.h"
#include "shop_fixture.h"

#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <map>

namespace korvana::test {
namespace {

namespace fs = std::filesystem;

// Every file below a folder by its path relative to it.
std::map<std::string, std::string> files_below(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& [path, bytes] : snapshot(folder.string() + "/"))
        files[fs::relative(path, folder).string()] = bytes;
    return files;
}

TEST_F(main_form_test, the_demo_shop_imports_and_saves_back_unchanged) {
    const fs::path original = fs::path(KORVANA_SOURCE_DIR) / "demo-shop";
    temp_folder copy;
    fs::copy(original, copy.path(), fs::copy_options::recursive);
    const std::string demo_data = copy.file("data/");
    write_config(demo_data, "300", "300");

    start();
    create_secondary_windows(ui, *form);
    ui.confirm_answers.push_back(true);
    ui.folder_answers.push_back(demo_data);
    QTimer::singleShot(0, form->readin_window, [this] { form->readin_window->close(); });
    form->button_options_readin->click();
    ASSERT_TRUE(ui.errors().empty()) << ui.errors().front();
    ASSERT_EQ(ui.started_programs.size(), 1u);

    // The restarted program, then every save button.
    form.reset();
    start();
    create_secondary_windows(ui, *form);
    for (QPushButton* save :
         {form->button_welcome, form->button_agb, form->button_impressum, form->button_kontakt,
          form->button_versand, form->button_widerruf, form->button_wir,
          form->button_categories_save, form->button_products_save})
        save->click();
    EXPECT_TRUE(ui.errors().empty());
    EXPECT_FALSE(form->unsaved.any());

    const auto expected = files_below(original);
    const auto saved = files_below(copy.path());
    for (const auto& [name, bytes] : expected) {
        const auto found = saved.find(name);
        ASSERT_NE(found, saved.end()) << name;
        EXPECT_TRUE(found->second == bytes) << name << " differs";
    }
    EXPECT_EQ(saved.size(), expected.size());
}

} // namespace
} // namespace korvana::test
