// "Shop veröffentlichen" through the real windows against a local sshd.
#include "main_form_fixture.h"
#include "modal.h"
#include "sshd_server.h"
#ifdef KORVANA_FTP
#include "ftp_server.h"
#include "publish/known_certs.h"
#endif
#ifdef _WIN32
#include "test_host_windows.h"
#endif

#include "dialogs/publish_window.h"
#include "store/files.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace korvana::test {
namespace {

// Runs the publish button against an sshd that belongs to the fixture object. The constructor lays
// out a small shop on disk, configure() writes the publish settings that point at the server, and
// start() then brings up the form, so the tests call them in that order. Answers to questions are
// queued in `ui` before click_publish(), and the boxes it recorded are read afterwards. The result
// is checked by comparing on_server() with files_below(shop.path()), both maps from relative path
// to content.
class publish_button : public main_form_test {
protected:
    // GoogleTest builds a new fixture object for each test, so port, keys and remote folder are
    // asked from this member and not written as constants.
    sshd_server server;

    // The skip sits here and not in the constructor because GTEST_SKIP returns from the function
    // it stands in, which a constructor does not allow. A skip in SetUp() also keeps the test body
    // from running.
    void SetUp() override {
        if (const auto why = sshd_server::unavailable())
            GTEST_SKIP() << *why;
    }
    // Three files are written here, while the tests expect "4 Dateien": the fourth comes from the
    // set-up that follows this constructor. Adding a file here changes the counts in the expected
    // messages.
    publish_button() {
        write_bytes(shop.file("index.html"), "<html>start</html>");
        write_bytes(shop.file("agb.html"), "<html>agb</html>");
        write_bytes(data_folder() + "products.js", "var products=[];");
    }
    // `with_key` only chooses the login method; the key file is stored in both cases, and the
    // keyring is switched on. Tests that need another value overwrite that one setting after this
    // call and before start().
    void configure(bool with_key) {
        write_config(data_folder(), "100", "100");
        settings_file config(config_path());
        config.write_setting("publish", "host", "127.0.0.1");
        config.write_setting("publish", "port", std::to_string(server.port()));
        config.write_setting("publish", "user", server.user());
        config.write_setting("publish", "folder", server.remote_folder());
        config.write_setting("publish", "login", with_key ? "key" : "password");
        config.write_path_setting("publish", "keyfile", server.user_key());
        config.write_setting("publish", "keyring", "1");
    }
    // The tests read boxes and server files straight after this call, so they rely on the click
    // returning only when the publish has ended or was cancelled.
    void click_publish() { QTest::mouseClick(form->button_start_publish, Qt::LeftButton); }
    // Reads the folder anew at each call, so a result is a snapshot. Keys use forward slashes
    // below the remote folder, such as "data/img/5.jpg"; at() throws for an absent file, while
    // count() gives 0.
    std::map<std::string, std::string> on_server() const {
        return files_below(server.remote_folder_here());
    }
};

TEST_F(publish_button, asks_about_a_new_server_with_its_fingerprint_then_publishes_everything) {
    configure(true);
    start();
    EXPECT_EQ(form->button_start_publish->text(), "Shop veröffentlichen");
    EXPECT_EQ(form->button_start_publish->parentWidget(), form->button_start_shop->parentWidget());
    EXPECT_EQ(form->button_start_shop->nextInFocusChain(), form->button_start_publish);

    // Queued before the click, because the question comes up while the click is still being
    // handled.
    ui.confirm_answers = {true};
    click_publish();
    ASSERT_EQ(ui.texts_of(shown_box::confirm).size(), 1u);
    const std::string question = ui.texts_of(shown_box::confirm)[0];
    // rfind(text, 0) looks for a match at position 0 only, so this is a prefix test: server, key
    // type and fingerprint are pinned, and whatever the question says after them is left open.
    EXPECT_EQ(question.rfind("Der Server 127.0.0.1:" + std::to_string(server.port()) +
                                 " ist diesem Programm noch nicht bekannt.\r\r"
                                 "Fingerabdruck seines Schlüssels (" +
                                 server.host_key_type() + "):\r" + server.host_key_fingerprint(),
                             0),
              0u)
        << question;
    // GoogleTest evaluates the streamed part only when the expectation fails, and then the list
    // has an element, so front() is not called on an empty one.
    EXPECT_TRUE(ui.errors().empty()) << ui.errors().front();
    EXPECT_EQ(ui.informations(),
              std::vector<std::string>{"Der Shop wurde veröffentlicht: 4 Dateien übertragen."});
    // Comparing whole maps catches a missing file, a surplus one and changed content alike.
    std::map<std::string, std::string> local = files_below(shop.path());
    EXPECT_EQ(on_server(), local);
    // Both records go into the program's folder. In the shop folder they would count as shop files
    // and be published.
    EXPECT_TRUE(file_exists(program.file("known_hosts")));
    EXPECT_TRUE(file_exists(program.file("veroeffentlicht.txt")));

    // Known now: Ctrl+P publishes again without a question, with nothing to send.
    ui.clear_boxes();
    // Without an active window QApplication::focusWidget() is null and the shortcut has no
    // receiver; the ASSERT below ends the test before that pointer is used.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(ui.texts_of(shown_box::confirm).empty());
    EXPECT_EQ(ui.informations(),
              std::vector<std::string>{"Der Shop auf dem Server ist schon auf dem neuesten "
                                       "Stand."});
}

TEST_F(publish_button, names_unsaved_changes_first_and_publishes_nothing_on_cancel) {
    configure(true);
    start();
    form->memo_agb->setPlainText(QStringLiteral("Neue AGB"));
    ASSERT_TRUE(form->unsaved.has(content::agb));
    // No answer is queued for the confirm box, which here counts as Cancel.
    click_publish();
    // Comparing the whole list also shows that the question about the unknown server did not
    // follow.
    EXPECT_EQ(ui.texts_of(shown_box::confirm),
              std::vector<std::string>{"Die AGB sind noch nicht gespeichert. Trotzdem "
                                       "veröffentlichen?"});
    EXPECT_TRUE(on_server().empty());
    EXPECT_FALSE(file_exists(program.file("known_hosts")));
}

TEST_F(publish_button, a_refused_password_is_neither_kept_nor_written_anywhere) {
    configure(false);
    start();
    // Keyring entries for a login are named user@host:port, so the same user on another port has
    // an entry of its own.
    const std::string entry = server.user() + "@127.0.0.1:" + std::to_string(server.port());
    // The wrong password arrives in two ways: typed at the prompt in the first round, found in the
    // keyring in the second.
    const struct { bool kept; } cases[] = {{false}, {true}};
    for (const auto& c : cases) {
        ui.clear_boxes();
        ui.password_prompts.clear();
        // Prompts and keyring are emptied separately from the boxes; otherwise the first round
        // would leak into the counts of the second.
        ui.keyring.clear();
        if (c.kept)
            ui.keyring[entry] = "falsch";
        else
            ui.password_answers = {std::string("falsch")};
        // Queued in both rounds, so the loop does not depend on whether a refused login already
        // stored the server's key.
        ui.confirm_answers = {true};
        click_publish();
        EXPECT_EQ(ui.password_prompts.size(), c.kept ? 0u : 1u);
        ASSERT_EQ(ui.errors().size(), 1u);
        EXPECT_EQ(ui.errors()[0].rfind("Die Anmeldung als " + server.user() +
                                           " am Server 127.0.0.1:" + std::to_string(server.port()) +
                                           " wurde abgelehnt. Bitte prüfen Sie den "
                                           "Benutzernamen und das Passwort.",
                                       0),
                  0u)
            << ui.errors()[0];
        // A refused login leaves the keyring as it was: the typed password is not added although
        // the keyring is switched on, and an entry that was there before stays.
        EXPECT_EQ(ui.keyring.count(entry), c.kept ? 1u : 0u);
    }
    EXPECT_EQ(ui.password_prompts.size(), 0u);
    EXPECT_EQ(read_bytes(config_path()).find("falsch"), std::string::npos);
    EXPECT_TRUE(on_server().empty());
}

TEST_F(publish_button, asks_for_the_passphrase_of_a_key_file_and_the_keyring_keeps_it) {
    configure(true);
    const std::string key = server.user_key("ed25519_passphrase");
    // Replaces the key file that configure() stored; this has to happen before start() for the
    // form to come up with it.
    settings_file(config_path()).write_setting("publish", "keyfile", key);
    start();
    ui.password_answers = {std::string(test_passphrase)};
    ui.confirm_answers = {true};
    click_publish();
    // The prompt names the key file, so the user can tell a passphrase from the password of the
    // account.
    EXPECT_EQ(ui.password_prompts,
              std::vector<std::string>{"Passphrase für die Schlüsseldatei " + key + ":"});
    EXPECT_TRUE(ui.errors().empty()) << ui.errors().front();
    EXPECT_EQ(on_server(), files_below(shop.path()));
    // A passphrase is filed under "key:" and the path of the file, apart from the user@host:port
    // entries for passwords.
    EXPECT_EQ(ui.keyring.at("key:" + key), test_passphrase);
    EXPECT_EQ(read_bytes(config_path()).find(test_passphrase), std::string::npos);

    // Kept: the next publish asks nothing.
    write_bytes(shop.file("agb.html"), "<html>neue agb</html>");
    // The changed agb.html proves that this second run really sent something; with an unchanged
    // shop the server would look the same without it.
    click_publish();
    // The list of prompts was not cleared, so 1 is the total of both runs and the second one asked
    // nothing.
    EXPECT_EQ(ui.password_prompts.size(), 1u);
    EXPECT_EQ(on_server().at("agb.html"), "<html>neue agb</html>");
}

TEST_F(publish_button, a_keyring_out_of_reach_or_refusing_is_said_once) {
    configure(false);
    // Set before start(), as the state of the box is checked right after the form comes up.
    // configure() stored "1" for the keyring, yet the box has to be off.
    ui.keyring_reachable = false;
    start();
    EXPECT_FALSE(form->checkbox_publish_keyring->isEnabled());
    EXPECT_FALSE(form->checkbox_publish_keyring->isChecked());
    EXPECT_EQ(form->checkbox_publish_keyring->toolTip(), "Kein Schlüsselbund verfügbar");

    // A keyring there that takes nothing: the box is unticked after the first warning.
    if (server.password().empty())
        GTEST_SKIP() << "the test server gives a password only when run as root";
    // The same test goes on with a second start(), now with a keyring that can be reached but
    // refuses to store.
    ui.keyring_reachable = true;
    ui.keyring_takes = false;
    start();
    // The tick is back, which shows that the start without a keyring did not overwrite the stored
    // "1".
    ASSERT_TRUE(form->checkbox_publish_keyring->isChecked());
    // Making the server known beforehand avoids the fingerprint question, for which no answer is
    // queued.
    write_bytes(program.file("known_hosts"), server.known_hosts_line());
    // Two answers for two publishes: nothing can be kept, so the password is asked each time.
    ui.password_answers = {server.password(), server.password()};
    click_publish();
    EXPECT_EQ(ui.warnings(),
              std::vector<std::string>{"Das Passwort konnte nicht im Schlüsselbund gespeichert "
                                       "werden. »Passwort im Schlüsselbund speichern« ist nun "
                                       "abgewählt."});
    EXPECT_FALSE(form->checkbox_publish_keyring->isChecked());
    // The untick is stored as well, so it also holds for the next start.
    EXPECT_EQ(setting("publish", "keyring"), "0");
    ui.clear_boxes();
    write_bytes(shop.file("agb.html"), "<html>neue agb</html>");
    click_publish();
    EXPECT_TRUE(ui.warnings().empty());
    // 2 is the total over both runs, one prompt each. The second run warns no more because the box
    // is off and nothing is offered to the keyring.
    EXPECT_EQ(ui.password_prompts.size(), 2u);
}

TEST_F(publish_button, publishes_with_the_settings_the_fields_show_before_they_lose_the_focus) {
    configure(true);
    // Port 1 is deliberately wrong. The publish can succeed only if the port typed below is used
    // in place of the stored one.
    settings_file(config_path()).write_setting("publish", "port", "1");
    write_bytes(program.file("known_hosts"), server.known_hosts_line());
    start();
    click_tab(form->page_options);
    form->edit_publish_port->setFocus();
    form->edit_publish_port->selectAll();
    QTest::keyClicks(form->edit_publish_port, QString::number(server.port()));
    // The shortcut goes to the edit itself, with no Return and no change of focus before it. The
    // publish therefore has to take over the field's text on its own.
    QTest::keyClick(form->edit_publish_port, Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(ui.errors().empty()) << ui.errors().front();
    EXPECT_EQ(setting("publish", "port"), std::to_string(server.port()));
    EXPECT_EQ(on_server(), files_below(shop.path()));
}

TEST_F(publish_button, the_window_shows_the_file_and_cancel_leaves_the_rest_for_next_time) {
    configure(true);
    std::filesystem::create_directories(native_path(data_folder() + "img"));
    // 48 << 20 is 50331648 bytes, large enough for the transfer to be still running when the
    // window is read and Cancel is clicked.
    write_bytes(data_folder() + "img/100.jpg", std::string(48 << 20, '\x55'));
    start();
    write_bytes(program.file("known_hosts"), server.known_hosts_line());
    QString shown;
    // Has to exist before click_publish(), which blocks while the progress window is open; the
    // function runs inside that window.
    next_modal cancel([&](QWidget& window) {
        // The cast to a reference throws if some other window comes up, for instance an unexpected
        // question.
        auto& progress = dynamic_cast<Tpublish_window&>(window);
        // The label starts out with other text; only when it begins with "Datei" is a transfer
        // being shown.
        wait_until([&] { return progress.label_publish_file->text().startsWith("Datei"); });
        shown = progress.label_publish_file->text();
        QTest::mouseClick(progress.button_publish_cancel, Qt::LeftButton);
    });
    click_publish();
    EXPECT_TRUE(cancel.shown());
    // The four usual files and the picture make five. The picture comes first, ahead of the pages.
    EXPECT_EQ(shown, "Datei 1 von 5: data/img/100.jpg");
    ASSERT_EQ(ui.informations().size(), 1u);
    EXPECT_EQ(ui.informations()[0].rfind("Die Veröffentlichung wurde abgebrochen. ", 0), 0u)
        << ui.informations()[0];
    // Cancelling during the first file means that index.html, which comes later, was not sent.
    EXPECT_FALSE(on_server().count("index.html"));

    ui.clear_boxes();
    click_publish();
    EXPECT_EQ(on_server().at("index.html"), "<html>start</html>");
    // The full size shows that the interrupted picture was sent completely in the second run and
    // not taken as done.
    EXPECT_EQ(on_server().at("data/img/100.jpg").size(), std::size_t(48 << 20));
}

TEST_F(publish_button, removes_a_deleted_picture_on_the_server_only_after_ok) {
    configure(true);
    std::filesystem::create_directories(native_path(data_folder() + "img"));
    write_bytes(data_folder() + "img/5.jpg", "picture");
    write_bytes(program.file("known_hosts"), server.known_hosts_line());
    start();
    click_publish();
    ASSERT_EQ(on_server().at("data/img/5.jpg"), "picture");

    std::filesystem::remove(native_path(data_folder() + "img/5.jpg"));
    // The order matters: after "no" the picture is still on the server and the question comes
    // again, while after "yes" there would be nothing left to ask.
    for (const bool answer : {false, true}) {
        ui.clear_boxes();
        ui.confirm_answers = {answer};
        click_publish();
        EXPECT_EQ(ui.texts_of(shown_box::confirm),
                  std::vector<std::string>{"Dieses Bild wurde im Shop gelöscht und steht noch "
                                           "auf dem Server:\r\rdata/img/5.jpg\r\rAuch auf dem "
                                           "Server löschen? (Abbrechen: es bleibt dort.)"});
        EXPECT_EQ(on_server().count("data/img/5.jpg"), answer ? 0u : 1u);
    }
    // The boxes are cleared at the top of each round, so this is the message of the "yes" round
    // alone.
    EXPECT_EQ(ui.informations(),
              std::vector<std::string>{"Der Shop wurde veröffentlicht: 1 Bild gelöscht."});
    EXPECT_TRUE(on_server().count("index.html"));
}

TEST_F(publish_button, sends_what_the_server_lost_and_everything_once_when_asked) {
    configure(true);
    write_bytes(program.file("known_hosts"), server.known_hosts_line());
    start();
    click_publish();
    // The file vanishes behind the program's back while the local shop stays unchanged. A
    // comparison with the record of the last publish alone would find nothing to send.
    std::filesystem::remove(native_path(server.remote_folder_here() + "/agb.html"));
    ui.clear_boxes();
    click_publish();
    EXPECT_EQ(ui.informations(),
              std::vector<std::string>{"Der Shop wurde veröffentlicht: 1 Datei übertragen, davon "
                                       "1 Datei, die auf dem Server fehlte oder anders war."});
    EXPECT_EQ(on_server(), files_below(shop.path()));

    click_tab(form->page_options);
    EXPECT_EQ(form->checkbox_publish_resend->text(), "Beim nächsten Mal alles neu übertragen");
    EXPECT_EQ(form->checkbox_publish_keyring->nextInFocusChain(), form->checkbox_publish_resend);
    // The click stores the setting at once, without a save step.
    form->checkbox_publish_resend->click();
    EXPECT_EQ(setting("publish", "resend"), "1");
    ui.clear_boxes();
    click_publish();
    // All 4 files go out although none has changed since the last run.
    EXPECT_EQ(ui.informations(),
              std::vector<std::string>{"Der Shop wurde veröffentlicht: 4 Dateien übertragen."});
    // The wish holds for one publish: the tick and the stored value are both taken back
    // afterwards.
    EXPECT_FALSE(form->checkbox_publish_resend->isChecked());
    EXPECT_EQ(setting("publish", "resend"), "0");
}

TEST_F(publish_button, the_settings_group_stores_what_is_typed_and_never_a_password) {
    // Only write_config() and not configure(), so the publish settings hold nothing from the
    // fixture and each value read below comes from the fields.
    write_config(data_folder(), "100", "100");
    start();
    click_tab(form->page_options);
    // Selecting everything first makes the typed text replace what is there; Return then makes the
    // field store it.
    const auto type = [&](QLineEdit* edit, const char* text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromUtf8(text));
        QTest::keyClick(edit, Qt::Key_Return);
    };
    type(form->edit_publish_host, "shop.example.de");
    type(form->edit_publish_port, "2222");
    type(form->edit_publish_user, "anna");
    type(form->edit_publish_folder, "/var/www/shop");
    ui.file_answers = {std::string("/home/anna/.ssh/id_ed25519")};
    QTest::mouseClick(form->button_publish_key_file, Qt::LeftButton);
    EXPECT_EQ(setting("publish", "host"), "shop.example.de");
    EXPECT_EQ(setting("publish", "port"), "2222");
    EXPECT_EQ(setting("publish", "user"), "anna");
    EXPECT_EQ(setting("publish", "folder"), "/var/www/shop");
    EXPECT_EQ(setting("publish", "keyfile"), "/home/anna/.ssh/id_ed25519");
    // No radio button was clicked so far: choosing a key file switches the login to "key" by
    // itself.
    EXPECT_EQ(setting("publish", "login"), "key");
    EXPECT_TRUE(form->checkbox_publish_keyring->isEnabled()); // for a passphrase

    QTest::mouseClick(form->radio_publish_password, Qt::LeftButton);
    EXPECT_TRUE(form->checkbox_publish_keyring->isEnabled());
    EXPECT_FALSE(form->button_publish_key_file->isEnabled());
    // The name matches user, host and port as typed above; otherwise unticking would not find this
    // entry.
    ui.keyring["anna@shop.example.de:2222"] = "geheim";
    // The first click ticks the box and the second unticks it; the keyring is emptied by the
    // second.
    form->checkbox_publish_keyring->click();
    EXPECT_EQ(setting("publish", "keyring"), "1");
    form->checkbox_publish_keyring->click();
    EXPECT_EQ(setting("publish", "login"), "password");
    EXPECT_EQ(setting("publish", "keyring"), "0");
    EXPECT_TRUE(ui.keyring.empty()); // unticking forgets the kept password

    start(); // a new start shows what was stored
    EXPECT_EQ(form->edit_publish_host->text(), "shop.example.de");
    EXPECT_TRUE(form->radio_publish_password->isChecked());
}

#ifdef KORVANA_FTP
// FTP asks once before the first unencrypted publish; FTPS shows a
// certificate that does not verify and asks once.
TEST_F(publish_button, ftp_and_ftps_ask_once_then_publish) {
    // This comes on top of the sshd check in SetUp(), so the test needs both servers to be
    // available.
    if (const auto why = ftp_server::unavailable())
        GTEST_SKIP() << *why;
    ftp_server ftp;
    configure(false);
    start();
    click_tab(form->page_options);
    // In this list index 2 is plain FTP and index 1 is FTPS.
    form->combo_publish_protocol->setCurrentIndex(2);
    EXPECT_EQ(setting("publish", "protocol"), "ftp");
    // Logging in with a key file is not offered for FTP.
    EXPECT_FALSE(form->radio_publish_key->isEnabled());
    // setText() sends no key and no Return, so the publish has to read these fields itself, as
    // with the typed port in the test above.
    form->edit_publish_port->setText(QString::number(ftp.port()));
    form->edit_publish_user->setText(QString::fromStdString(ftp.user()));
    form->edit_publish_folder->setText(QStringLiteral("htdocs"));
    const std::string htdocs = ftp.remote_folder_here() + "/htdocs";

    ui.password_answers = {ftp.password()};
    ui.confirm_answers = {true};
    click_publish();
    EXPECT_EQ(ui.texts_of(shown_box::confirm),
              std::vector<std::string>{"Bei FTP gehen Passwort und Dateien unverschlüsselt über "
                                       "das Internet. Trotzdem verwenden?"});
    EXPECT_TRUE(ui.errors().empty()) << ui.errors().front();
    EXPECT_EQ(files_below(htdocs), files_below(shop.path()));

#ifdef _WIN32
    // The FTP half has run by now, but skipping here still reports the whole test as skipped.
    if (runs_under_wine())
        GTEST_SKIP() << "FTPS: Wine's Schannel checks no server certificate";
#endif
    form->combo_publish_protocol->setCurrentIndex(1);
    EXPECT_EQ(setting("publish", "protocol"), "ftps");
    write_bytes(shop.file("agb.html"), "<html>neue agb</html>");
    ui.clear_boxes();
    // Only the certificate question gets an answer. No password is queued, so the one entered for
    // FTP has to be kept from the first publish.
    ui.confirm_answers = {true};
    click_publish();
    ASSERT_EQ(ui.texts_of(shown_box::confirm).size(), 1u);
    const std::string question = ui.texts_of(shown_box::confirm)[0];
    EXPECT_NE(
        question.find("Fingerabdruck (SHA-256):\r" + certificate_fingerprint(ftp.certificate())),
        std::string::npos)
        << question;
    EXPECT_TRUE(ui.errors().empty()) << ui.errors().front();
    EXPECT_EQ(read_bytes(htdocs + "/agb.html"), "<html>neue agb</html>");
    // Accepted certificates are kept in a file of their own beside known_hosts.
    EXPECT_TRUE(file_exists(program.file("known_certs")));
}
#endif

} // namespace
} // namespace korvana::test
