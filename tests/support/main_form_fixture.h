#pragma once
// The main window on a temporary program folder with the fake platform layer.

#include "fake_platform.h"
#include "file_helpers.h"
#include "main_form.h"
#include "temp_folder.h"

#include "platform/widget_text.h"
#include "store/backup_sets.h"
#include "store/files.h"
#include "store/settings.h"
#include "store/shop_file_states.h"

#include <QCoreApplication>
#include <QDir>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace korvana::test {

inline const char* const working_copies[] = {"welcome.dat", "agb.dat",        "impressum.dat",
                                             "kontakt.dat", "versand.dat",    "widerruf.dat",
                                             "wir.dat",     "categories.dat", "products.dat"};

class main_form_test : public ::testing::Test {
protected:
    temp_folder program;
    temp_folder shop; // a shop whose data folder holds welcome.js
    fake_platform ui;
    std::unique_ptr<Tmain_form> form;

    main_form_test() {
        for (const char* name : working_copies)
            write_bytes(program.file(name), "");
        std::filesystem::create_directory(native_path(shop.file("data")));
        write_bytes(data_folder() + "welcome.js", "");
        known_to_the_program(data_folder() + "welcome.js");
    }

    // A shop file as the program last wrote it: a save replaces it without
    // asking.
    void write_known(const std::string& path, const std::string& bytes) const {
        write_bytes(path, bytes);
        known_to_the_program(path);
    }
    void known_to_the_program(const std::string& path) const {
        shop_file_states states = shop_file_states::load(program.path());
        states.remember(path, state_of_bytes(read_bytes(path)));
        states.save(program.path());
    }

    std::string data_folder() const { return shop.file("data") + native_separator; }
    // The running program's file, as a restart starts it.
    std::string program_file() const {
        return path_from_qt(QDir::toNativeSeparators(QCoreApplication::applicationFilePath()));
    }
    std::string config_path() const { return program.file("config.ini"); }
    std::string setting(const char* section, const char* key) const {
        return settings_file(config_path()).read_setting(section, key, "<none>");
    }
    std::string path_setting(const char* section, const char* key) const {
        return settings_file(config_path()).read_path_setting(section, key, "<none>");
    }
    void write_config(const std::string& dir, const std::string& width, const std::string& height) {
        settings_file config(config_path());
        config.write_path_setting("options", "dir", dir);
        config.write_setting("image", "width", width);
        config.write_setting("image", "height", height);
    }

    // The backup sets in the program folder, oldest first, once a save's
    // pruning of old sets is done.
    std::vector<std::string> backup_sets() const {
        backup_set_names(program.path()); // waits for the pruning
        std::vector<std::string> names;
        const std::string root = program.file("Sicherungen");
        if (std::filesystem::exists(native_path(root)))
            for (const auto& entry : std::filesystem::directory_iterator(native_path(root)))
                names.push_back(path_text(entry.path().filename()).value());
        std::sort(names.begin(), names.end());
        return names;
    }
    // A file of the newest backup set, by its name in the set.
    std::string backed_up(const std::string& name) const {
        const auto sets = backup_sets();
        return sets.empty() ? "<no set>"
                            : read_bytes(program.file("Sicherungen/" + sets.back() + "/" + name));
    }

    void start() {
        form = std::make_unique<Tmain_form>(ui, program.path());
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }

    QTabBar* tab_bar() const { return form->pagecontrol->tabBar(); }
    // A click on a tab of the main tab bar, as the user makes it.
    void click_tab(QWidget* page) {
        const int index = form->pagecontrol->indexOf(page);
        QTest::mouseClick(tab_bar(), Qt::LeftButton, {}, tab_bar()->tabRect(index).center());
    }
    QWidget* current_tab() const { return form->pagecontrol->currentWidget(); }
    QString caption() const { return form->windowTitle(); }
};

} // namespace korvana::test
