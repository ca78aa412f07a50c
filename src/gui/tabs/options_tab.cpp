// The Options tab: the picture size and the data folder from the settings,
// the folder button and the import button.
#include "main_form.h"

#include "dialogs/readin_window.h"
#include "dialogs/restore_window.h"
#include "import/import_plan.h"
#include "import/import_steps.h"
#include "platform/platform.h"
#include "platform/widget_text.h"
#include "publish/publish_settings.h"
#include "shop/program_files.h"
#include "shop/saved_names.h"
#include "store/backup_restore.h"
#include "store/files.h"
#include "store/text_rules.h"
#include "widgets/text_box.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

#include <optional>
#include <string>

namespace korvana {
namespace {

const std::string overwrite_question =
    "Möchten Sie die Shopdaten wirklich an Hand von vorhandenen Javascript/HTML-Dateien "
    "überschreiben?\r\r"
    "Achtung: Die aktuellen Daten werden dadurch überschrieben - diese Funktion ist nur für die "
    "Datenübernahme in dieses Programm aus einem bestehenden Shop gedacht!";

// The running program's file, started anew after an import; the program
// folder need not be its folder.
std::string program_file() {
    return path_from_qt(QDir::toNativeSeparators(QCoreApplication::applicationFilePath()));
}

} // namespace

// Everything chosen is read and read back before the first write, so a file
// that fails leaves the shop and the working copies as they were, the window
// showing its old content and the program running. Unsaved changes are asked
// about once nothing can fail before the import replaces them.
void Tmain_form::button_options_readinClick() {
    if (!can_import_into(data_dir)) {
        ui.warning(this, std::string(no_data_folder_warning));
        return;
    }
    if (!ui.confirm(this, overwrite_question))
        return;
    // Without an earlier choice the chooser starts in the user's own folder.
    std::string chosen_folder = import_folder;
    if (!ui.choose_folder(this, "Verzeichnis wählen", chosen_folder))
        return;
    import_folder = chosen_folder;
    const import_folders folders = find_import_folders(chosen_folder, data_dir, program_dir);
    if (const std::vector<std::string> missing = missing_sources(folders); !missing.empty()) {
        ui.warning(this, missing_sources_warning(missing));
        return;
    }

    const std::optional<import_selection> chosen = readin_window->choose(present_sources(folders));
    if (!chosen)
        return;
    const import_plan plan = read_import(folders, *chosen);
    if (unsaved.any() &&
        !ui.confirm(this,
                    unsaved.import_question(product_pictures.pictures().size()).toStdString()))
        return;

    // The welcome box follows welcome.dat as soon as that is written.
    const int welcome_written = import_steps().front().progress;
    write_import(plan, {folders.program_dir, folders.shop_root}, [&](int position) {
        if (position == welcome_written && plan.welcome_lines)
            set_text_box_lines(*memo_welcome, *plan.welcome_lines);
        progressbar_readin->setValue(position);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });

    // Everything now stands in the working copies the new instance loads.
    unsaved.clear_all();
    ui.information(this, import_summary(plan));
    ui.start_program(program_file());
    ui.end_application();
}

// The restore replaces what the lists and texts were loaded from, so unsaved
// changes are asked about first and the program starts anew afterwards, as
// after an import.
void Tmain_form::button_options_restoreClick() {
    if (!can_import_into(data_dir)) {
        ui.warning(this, std::string(no_data_folder_warning));
        return;
    }
    if (!unsaved_may_be_dropped())
        return;
    if (read_backup_sets(program_dir).empty()) {
        ui.warning(this, "Es sind noch keine Sicherungen vorhanden.");
        return;
    }
    const backup_places places = places_of_shop(data_dir, program_dir);
    const std::optional<std::string> set = restore_window->choose_set(places);
    if (!set)
        return;
    restore_backup_set(places, *set, saved_names_of(data_dir));

    unsaved.clear_all();
    ui.start_program(program_file());
    ui.end_application();
}

// The settings are shown as stored, a relative data folder below the program's
// folder; the tab-change check judges them.
void Tmain_form::load_options() {
    data_dir = data_folder_below_program(
        program_dir,
        settings.read_path_setting(data_folder_setting.section, data_folder_setting.key, ""));
    edit_directory->setText(path_to_qt(data_dir));
    image_width =
        settings.read_number_setting(picture_width_setting.section, picture_width_setting.key, 0);
    image_height =
        settings.read_number_setting(picture_height_setting.section, picture_height_setting.key, 0);
    set_field_text(*edit_options_size_width, format_integer(image_width));
    set_field_text(*edit_options_size_height, format_integer(image_height));
    smooth_pictures = smoothing_on(settings);
    {
        const QSignalBlocker quiet(checkbox_options_smooth);
        checkbox_options_smooth->setChecked(smooth_pictures);
    }
    load_publish_settings();
}

// The fields show config.ini's [publish] section; nothing is written while
// they are filled.
void Tmain_form::load_publish_settings() {
    const QSignalBlocker blocks[] = {
        QSignalBlocker(combo_publish_protocol), QSignalBlocker(radio_publish_key),
        QSignalBlocker(radio_publish_password), QSignalBlocker(checkbox_publish_keyring),
        QSignalBlocker(checkbox_publish_resend)};
    const publish_settings publish = read_publish_settings(settings);
    combo_publish_protocol->setCurrentIndex(static_cast<int>(publish.protocol));
    set_field_text(*edit_publish_host, publish.host);
    set_field_text(*edit_publish_port,
                   publish.port > 0 ? format_integer(publish.port) : std::string());
    set_field_text(*edit_publish_user, publish.user);
    set_field_text(*edit_publish_folder, publish.folder);
    edit_publish_key_file->setText(path_to_qt(publish.key_file));
    radio_publish_key->setChecked(publish.use_key);
    radio_publish_password->setChecked(!publish.use_key);
    checkbox_publish_keyring->setChecked(publish.keyring);
    checkbox_publish_resend->setChecked(publish.resend_all);
    enable_publish_fields();
}

void Tmain_form::enable_publish_fields() {
    const bool available = ui.keyring_available();
    // FTP logs in with a password only.
    const bool sftp = combo_publish_protocol->currentIndex() == 0;
    radio_publish_key->setEnabled(sftp);
    if (!sftp && radio_publish_key->isChecked()) {
        const QSignalBlocker quiet(radio_publish_password);
        radio_publish_password->setChecked(true);
    }
    edit_publish_key_file->setEnabled(radio_publish_key->isChecked());
    button_publish_key_file->setEnabled(radio_publish_key->isChecked());
    // With a key file the box keeps the key's passphrase, if it has one.
    checkbox_publish_keyring->setEnabled(available);
    if (!available) {
        const QSignalBlocker quiet(checkbox_publish_keyring);
        checkbox_publish_keyring->setChecked(false);
        checkbox_publish_keyring->setToolTip(QStringLiteral("Kein Schlüsselbund verfügbar"));
    }
}

// Unticking the keyring box forgets the password and passphrase kept there.
void Tmain_form::publish_settingsChange() {
    const publish_settings before = read_publish_settings(settings);
    publish_settings publish = before;
    publish.protocol = static_cast<publish_protocol>(combo_publish_protocol->currentIndex());
    publish.host = field_text(*edit_publish_host);
    std::string port = field_text(*edit_publish_port);
    // The port follows the protocol unless the user set another one.
    if (publish.protocol != before.protocol &&
        port == std::to_string(default_port_of(before.protocol))) {
        port = std::to_string(default_port_of(publish.protocol));
        set_field_text(*edit_publish_port, port);
    }
    publish.port = port.empty() ? default_port_of(publish.protocol) : parse_integer(port, 0);
    publish.user = field_text(*edit_publish_user);
    publish.folder = field_text(*edit_publish_folder);
    enable_publish_fields();
    publish.use_key = radio_publish_key->isChecked();
    publish.key_file = path_from_qt(edit_publish_key_file->text());
    publish.keyring = checkbox_publish_keyring->isChecked();
    publish.resend_all = checkbox_publish_resend->isChecked();
    write_publish_settings(settings, publish);
    if (before.keyring && !publish.keyring) {
        ui.keyring_remove(keyring_entry_of(before));
        ui.keyring_remove(passphrase_keyring_entry_of(before));
    }
}

// Stored at once; a failed write leaves the box as it was.
void Tmain_form::checkbox_options_smoothClick() {
    const bool on = checkbox_options_smooth->isChecked();
    try {
        write_smoothing(settings, on);
    } catch (...) {
        const QSignalBlocker quiet(checkbox_options_smooth);
        checkbox_options_smooth->setChecked(!on);
        throw;
    }
    smooth_pictures = on;
}

// The chooser starts at the key chosen before, else in ~/.ssh (on Windows
// %USERPROFILE%\.ssh) where there is one.
void Tmain_form::button_publish_key_fileClick() {
    std::string start = path_from_qt(edit_publish_key_file->text());
    if (start.empty() && QDir(QDir::home().filePath(QStringLiteral(".ssh"))).exists())
        start =
            path_from_qt(QDir::toNativeSeparators(QDir::home().filePath(QStringLiteral(".ssh"))));
    const std::optional<std::string> chosen = ui.open_file(this, "Schlüsseldatei wählen", start);
    if (!chosen)
        return;
    edit_publish_key_file->setText(path_to_qt(*chosen));
    publish_settingsChange();
}

void Tmain_form::connect_options_tab() {
    connect_click(button_directory, &Tmain_form::button_directoryClick);
    connect_click(button_options_readin, &Tmain_form::button_options_readinClick);
    connect_click(button_options_restore, &Tmain_form::button_options_restoreClick);
    connect_click(button_publish_key_file, &Tmain_form::button_publish_key_fileClick);
    const auto store = [this] { run_handler(&Tmain_form::publish_settingsChange); };
    for (QLineEdit* edit :
         {edit_publish_host, edit_publish_port, edit_publish_user, edit_publish_folder})
        connect(edit, &QLineEdit::editingFinished, this, store);
    connect(radio_publish_key, &QRadioButton::toggled, this, store);
    connect(combo_publish_protocol, &QComboBox::currentIndexChanged, this, store);
    connect(checkbox_publish_keyring, &QCheckBox::toggled, this, store);
    connect(checkbox_publish_resend, &QCheckBox::toggled, this, store);
    connect(checkbox_options_smooth, &QCheckBox::toggled, this,
            [this] { run_handler(&Tmain_form::checkbox_options_smoothClick); });
#ifndef KORVANA_SFTP
    group_publish->setTitle(QStringLiteral("Veröffentlichen (nicht verfügbar)"));
    group_publish->setEnabled(false);
#endif
}

void Tmain_form::button_directoryClick() {
    // "C:\Programme" is the original program's start folder while no data folder
    // is set; on a system without that folder the chooser empties it.
    data_dir = data_folder_below_program(
        program_dir, settings.read_path_setting(data_folder_setting.section,
                                                data_folder_setting.key, "C:\\Programme"));
    if (!ui.choose_folder(this, "Korvana-Data-Verzeichnis wählen", data_dir))
        return;
    data_dir = with_final_separator(data_dir);
    edit_directory->setText(path_to_qt(data_dir));
    settings.write_path_setting(data_folder_setting.section, data_folder_setting.key, data_dir);
    offer_shop_import();
}

} // namespace korvana
