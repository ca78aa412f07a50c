// The Start tab: one button opens the shop's start page in the browser, the
// other publishes the shop to its web server.
#include "main_form.h"

#include "dialogs/publish_window.h"
#include "platform/platform.h"
#include "publish/known_certs.h"
#include "publish/known_hosts.h"
#include "publish/publish_plan.h"
#include "publish/publish_reading.h"
#include "publish/publish_settings.h"
#include "shop/data_folder.h"
#include "shop/program_files.h"
#include "store/codec.h"
#include "store/files.h"
#ifdef KORVANA_SFTP
#include "sftp_remote.h"
#endif
#ifdef KORVANA_FTP
#include "ftp_remote.h"
#endif

#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>

namespace korvana {
#ifdef KORVANA_SFTP
namespace {

// The question before pictures are removed on the server, in its three parts.
bool removal_confirmed(platform& ui, QWidget* parent, const std::vector<std::string>& pictures) {
    // The number of pictures changes only the wording. Cancelling does not stop the publish: the
    // caller then leaves job.removals empty and goes on with the uploads.
    const bool one = pictures.size() == 1;
    std::vector<std::string> names;
    for (const std::string& picture : pictures)
        names.push_back(picture);
    return ui.confirm_list(parent,
                           one ? "Dieses Bild wurde im Shop gelöscht und steht noch auf dem Server:"
                               : "Diese Bilder wurden im Shop gelöscht und stehen noch auf dem "
                                 "Server:",
                           names,
                           std::string("Auch auf dem Server löschen? (Abbrechen: ") +
                               (one ? "es bleibt" : "sie bleiben") + " dort.)");
}

// Asked after a connection attempt came back with a key that is not in the known hosts. Nothing is
// stored here; the caller saves the key only after an OK.
std::string host_key_question(const publish_settings& publish, const std::string& key) {
    return "Der Server " + publish.host + ":" + std::to_string(publish.port) +
           " ist diesem Programm noch nicht bekannt.\r\rFingerabdruck seines Schlüssels (" +
           key_type_of(key) + "):\r" + key_fingerprint(key) +
           "\r\rVergleichen Sie ihn mit dem Fingerabdruck, den Ihr Anbieter nennt. Nur wenn "
           "beide gleich sind, mit OK fortfahren.";
}

// The counterpart of host_key_question for a server reached by FTP. Subject and issuer are only
// what the certificate says of itself, so the fingerprint of its der bytes is the part to compare.
std::string certificate_question(const publish_settings& publish,
                                 const server_certificate& certificate) {
    return "Das Zertifikat des Servers " + publish.host + ":" + std::to_string(publish.port) +
           " lässt sich nicht bestätigen (es ist selbst ausgestellt oder auf einen anderen "
           "Namen ausgestellt).\r\rAusgestellt für: " +
           certificate.subject + "\rAusgestellt von: " + certificate.issuer +
           "\rFingerabdruck (SHA-256):\r" + certificate_fingerprint(certificate.der) +
           "\r\rVergleichen Sie ihn mit dem Fingerabdruck, den Ihr Anbieter nennt. Nur wenn "
           "beide gleich sind, mit OK fortfahren.";
}

// A file of the program folder, empty while there is none.
std::string known_text(const std::string& path) {
    // Lets the first entry be added to empty text when the file has not been written yet, instead
    // of reading a file that does not exist.
    return file_exists(path) ? read_file(path) : std::string();
}

std::string files_text(std::size_t count) {
    return count == 1 ? "1 Datei" : std::to_string(count) + " Dateien";
}

std::string outcome_text(const publish_outcome& outcome) {
    // Tested first, so that a run cancelled before its first file is not reported as up to date.
    // With 3 uploads and 1 removal done out of 10 files it says "4 von 10".
    if (outcome.cancelled)
        return "Die Veröffentlichung wurde abgebrochen. " +
               std::to_string(outcome.uploaded + outcome.removed) + " von " +
               std::to_string(outcome.files) +
               " Dateien sind vollständig auf dem Server; die nächste Veröffentlichung setzt "
               "dort fort.";
    if (outcome.uploaded == 0 && outcome.removed == 0)
        return "Der Shop auf dem Server ist schon auf dem neuesten Stand.";
    // With 3 uploaded, 1 of them lost and 2 removed, the parts join to ": 3 Dateien übertragen,
    // davon 1 Datei, die auf dem Server fehlte oder anders war, 2 Bilder gelöscht". The lost files
    // are a share of the uploaded ones, so their part has to follow directly.
    std::vector<std::string> parts;
    if (outcome.uploaded)
        parts.push_back(files_text(outcome.uploaded) + " übertragen");
    if (outcome.lost)
        parts.push_back(
            std::string("davon ") +
            (outcome.lost == 1 ? "1 Datei, die" : std::to_string(outcome.lost) + " Dateien, die") +
            " auf dem Server fehlte" + (outcome.lost == 1 ? "" : "n") + " oder anders war" +
            (outcome.lost == 1 ? "" : "en"));
    if (outcome.removed)
        parts.push_back((outcome.removed == 1 ? std::string("1 Bild")
                                              : std::to_string(outcome.removed) + " Bilder") +
                        " gelöscht");
    std::string text = "Der Shop wurde veröffentlicht";
    for (std::size_t i = 0; i < parts.size(); ++i)
        text += (i == 0 ? ": " : ", ") + parts[i];
    return text + ".";
}

} // namespace
#endif

void Tmain_form::connect_start_tab() {
    connect_click(button_start_shop, &Tmain_form::button_start_shopClick);
    connect_click(button_start_publish, &Tmain_form::button_start_publishClick);
    auto* publish_key = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_P), this);
    // The shortcut goes through the button's click, so it obeys the button's enabled state.
    connect(publish_key, &QShortcut::activated, button_start_publish, &QPushButton::click);
    connect_start_check();
#ifndef KORVANA_SFTP
    // Disabling the button also silences Ctrl+P, as click() does nothing on a disabled button.
    button_start_publish->setEnabled(false);
    button_start_publish->setToolTip(QStringLiteral("In dieser Ausgabe nicht verfügbar"));
#endif
}

// The shop as its visitors see it, after a save for instance; the page is the
// one the saves write next to, so what opens is what was published.
void Tmain_form::button_start_shopClick() {
    // The folder is checked first because the page's path is built from it; the two later warnings
    // add that path so the user can see which file was meant.
    if (data_dir.empty()) {
        ui.warning(this, std::string(no_data_folder_warning));
        return;
    }
    const std::string page = shop_start_page(data_dir);
    if (!file_exists(page)) {
        ui.warning(this, std::string(no_start_page_warning) + "\r" + page);
        return;
    }
    if (!ui.open_document(page))
        ui.warning(this, std::string(start_page_not_opened_warning) + "\r" + page);
}

// Sends what changed since the last publish to the server, in the order that
// keeps the live shop whole, in the progress window. A server seen for the
// first time is asked about with its key's fingerprint; the password is asked
// for each time unless the keyring keeps it.
void Tmain_form::button_start_publishClick() {
#ifndef KORVANA_SFTP
    ui.warning(this, "Das Veröffentlichen ist in dieser Ausgabe des Programms nicht verfügbar.");
#else
    if (data_dir.empty()) {
        ui.warning(this, std::string(no_data_folder_warning));
        return;
    }
    // What the fields show, also when the last one edited has not lost the
    // focus yet (Ctrl+P on the Options tab).
    publish_settingsChange();
    const publish_settings publish = read_publish_settings(settings);
    if (const std::string warning = publish_settings_warning(publish); !warning.empty()) {
        ui.warning(this, warning);
        return;
    }
    // Checked here so that a missing file is reported before any question is asked. An empty
    // key_file passes: the login is then marked for a key without a file, and no passphrase is
    // asked for.
    if (publish.use_key && !publish.key_file.empty() && !file_exists(publish.key_file)) {
        ui.warning(this, "Die Schlüsseldatei " + publish.key_file + " wurde nicht gefunden.");
        return;
    }
    if (!may_publish())
        return;

    // Converted once, because the publish target and the logins below must name the same folder.
    const std::string folder = cp1252_to_utf8(publish.folder);
    const std::string target = publish_target(publish.user, publish.host, publish.port, folder);
    const std::string manifest_path = program_dir + std::string(publish_manifest_name);
    const std::string known_hosts_path = program_dir + std::string(known_hosts_name);
    publish_reading read =
        read_for_publish(shop_root(data_dir), program_dir, target, publish.resend_all);
    // A reference into read, which therefore has to outlive the publish; run_publish works on this
    // same manifest.
    publish_manifest& manifest = read.manifest;
    // Has to be made before the job, which moves read.shop.files away.
    const publish_plan plan =
        make_publish_plan(read.shop.files, manifest, picture_folder_of(data_dir));
    publish_job job{
        shop_root(data_dir), manifest_path, std::move(read.shop.files), plan.uploads, {}};
    // The question appears only when there is something to remove; without an OK the removals stay
    // empty.
    if (!plan.removable_pictures.empty() && removal_confirmed(ui, this, plan.removable_pictures))
        job.removals = plan.removable_pictures;

    sftp_login login{cp1252_to_utf8(publish.host),
                     publish.port,
                     cp1252_to_utf8(publish.user),
                     folder,
                     publish.use_key ? publish.key_file : std::string(),
                     {},
                     {},
                     publish.use_key && publish.key_file.empty()};
    // The secret the login needs, from the keyring or asked for.
    std::string secret_entry;
    // Points at the login field that the secret belongs in, and stays null when none is needed: a
    // key without a file, or a key file that has no passphrase.
    std::string* secret = nullptr;
    std::string question;
    // True for both FTP kinds. They log in with a password even when use_key is set, since the key
    // is used by SFTP only.
    const bool ftp = publish.protocol != publish_protocol::sftp;
    if (!publish.use_key || ftp) {
        secret_entry = keyring_entry_of(publish);
        secret = &login.password;
        question = "Passwort für " + login.user + " am Server " + login.host + ":";
    } else if (!publish.key_file.empty() && key_needs_passphrase(publish.key_file)) {
        secret_entry = passphrase_keyring_entry_of(publish);
        secret = &login.passphrase;
        question = "Passphrase für die Schlüsseldatei " + publish.key_file + ":";
    }
    bool asked = false;
    if (secret) {
        // Without the keyring option, or without an entry in it, the user is asked. Only a
        // cancelled question ends the publish; an empty answer is passed on as it is.
        const std::optional<std::string> kept =
            publish.keyring ? ui.keyring_read(secret_entry) : std::nullopt;
        const std::optional<std::string> given = kept ? kept : ui.ask_password(this, question);
        if (!given)
            return;
        // Remembers that the secret was typed, so that one read from the keyring is not written
        // back to it.
        asked = !kept;
        *secret = *given;
    }
    const std::string known_certs_path = program_dir + std::string(known_certs_name);
#ifdef KORVANA_FTP
    // Concerns plain FTP only, not FTPS. The consent is kept for host and port, so another server
    // or port is asked about again.
    if (publish.protocol == publish_protocol::ftp &&
        !allows_unencrypted(known_text(known_certs_path), login.host, login.port)) {
        if (!ui.confirm(this, "Bei FTP gehen Passwort und Dateien unverschlüsselt über das "
                              "Internet. Trotzdem verwenden?")) {
            ui.information(this, "Es wurde nichts veröffentlicht.");
            return;
        }
        // Saved before the connection is tried, so the consent stands even if this publish is
        // cancelled later.
        save_file(known_certs_path,
                  with_unencrypted(known_text(known_certs_path), login.host, login.port));
    }
    // Has to follow the filling of the secret, because it takes the password from login.
    const ftp_login ftp_to{login.host,     login.port, login.user,
                           login.password, folder,     publish.protocol == publish_protocol::ftps};
#endif

    Tpublish_window window(this);
    publish_outcome outcome;
    // Set ahead for a cancel while connecting, when run_publish never supplies an outcome: the
    // closing text can then still say "0 von 10".
    outcome.files = job.uploads.size() + job.removals.size();
    // Set as soon as a connection stands, before run_publish, so a run cancelled midway counts as
    // started too.
    bool started = false;
    for (;;) {
        // Both are declared inside the loop so that each attempt starts with them empty; a
        // leftover value would bring the same question again.
        std::string unknown_key;
        server_certificate unknown_certificate;
        window.run([&](const publish_progress_report& report) {
            // Connecting has no progress to show, so an empty report is sent merely to learn
            // whether to go on waiting.
            const keep_waiting go_on = [&] { return report(publish_progress{}); };
            const auto publish_to = [&](auto& server) {
                const connect_result result = server.connect(go_on);
                if (result == connect_result::connected) {
                    started = true;
                    outcome = run_publish(server, job, manifest, report);
                }
                // A cancel can come from the connecting or from run_publish, whose outcome has
                // just replaced the old one; the "or" keeps either.
                outcome.cancelled = result == connect_result::cancelled || outcome.cancelled;
                return result == connect_result::unknown_host_key;
            };
#ifdef KORVANA_FTP
            if (ftp) {
                ftp_remote server(ftp_to, known_certs_path);
                // Both kinds of server give the same result for an unknown identity; here it means
                // a certificate, below a host key.
                if (publish_to(server))
                    unknown_certificate = server.unknown_certificate();
                return;
            }
#endif
            sftp_remote server(login, known_hosts_path);
            if (publish_to(server))
                unknown_key = server.unknown_key();
        });
        // The question is asked after window.run has returned. An OK stores the key and the loop
        // connects anew, with a new server object that is given the same file's path.
        if (!unknown_key.empty()) {
            if (!ui.confirm(this, host_key_question(publish, unknown_key))) {
                ui.information(this, "Es wurde nichts veröffentlicht.");
                return;
            }
            save_file(known_hosts_path, with_host_key(known_text(known_hosts_path), login.host,
                                                      login.port, unknown_key));
        } else if (!unknown_certificate.der.empty()) {
            if (!ui.confirm(this, certificate_question(publish, unknown_certificate))) {
                ui.information(this, "Es wurde nichts veröffentlicht.");
                return;
            }
            // The certificate itself is stored, not just a yes, so the consent covers this one for
            // this host and port.
            save_file(known_certs_path, with_certificate(known_text(known_certs_path), login.host,
                                                         login.port, unknown_certificate.der));
        } else {
            // Neither a key nor a certificate is left to ask about: the publish ran or was
            // cancelled.
            break;
        }
    }
    // Once under way, the manifest was emptied on the server's behalf.
    if (started && publish.resend_all) {
        publish_settings once = read_publish_settings(settings);
        once.resend_all = false;
        write_publish_settings(settings, once);
        load_publish_settings();
    }
    // A keyring that does not take it is not asked again at every publish.
    if (asked && publish.keyring && !ui.keyring_write(secret_entry, *secret)) {
        publish_settings unticked = publish;
        unticked.keyring = false;
        write_publish_settings(settings, unticked);
        load_publish_settings();
        ui.warning(this,
                   std::string(secret == &login.password ? "Das Passwort" : "Die Passphrase") +
                       " konnte nicht im Schlüsselbund gespeichert werden. »Passwort im "
                       "Schlüsselbund speichern« ist nun abgewählt.");
    }
    ui.information(this, outcome_text(outcome));
#endif
}

} // namespace korvana
