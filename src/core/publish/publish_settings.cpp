/*
 * Translates between the text entries of the settings file and a publish_settings, and derives
 * from the latter the keyring names and the warning shown for incomplete settings. Reading is
 * lenient: an unknown word falls back to a default without a message. Refusing values a publish
 * cannot use is left to publish_settings_warning, which therefore belongs between reading the
 * settings and using them.
 */
#include "publish/publish_settings.h"

#include "shop/program_files.h"

namespace korvana {
namespace {

std::string read(const settings_file& settings, setting_name name, std::string_view fallback) {
    return settings.read_setting(name.section, name.key, fallback);
}

void write(settings_file& settings, setting_name name, std::string_view value) {
    settings.write_setting(name.section, name.key, value);
}

// In the order of publish_protocol, since reading and writing both convert by index: "ftps" at 1
// is publish_protocol::ftps. Reordering one without the other would change the meaning of stored
// settings.
constexpr std::string_view protocol_names[] = {"sftp", "ftps", "ftp"};

} // namespace

int default_port_of(publish_protocol protocol) {
    return protocol == publish_protocol::sftp ? 22 : 21;
}

publish_settings read_publish_settings(const settings_file& settings) {
    publish_settings publish;
    // Read before the port, whose default depends on it: "ftp" with no port set gives 21. A name
    // that matches none leaves the struct's sftp.
    const std::string protocol = read(settings, publish_protocol_setting, "sftp");
    for (std::size_t i = 0; i < std::size(protocol_names); ++i)
        if (protocol == protocol_names[i])
            publish.protocol = static_cast<publish_protocol>(i);
    publish.host = read(settings, publish_host_setting, "");
    // A port that is not a number reads as 0, which the warning refuses.
    publish.port = read(settings, publish_port_setting, "").empty()
                       ? default_port_of(publish.protocol)
                       : settings.read_number_setting(publish_port_setting.section,
                                                      publish_port_setting.key, 0);
    publish.user = read(settings, publish_user_setting, "");
    publish.folder = read(settings, publish_folder_setting, "");
    // Anything but exactly "password" means the key, a misspelt value included.
    publish.use_key = read(settings, publish_login_setting, "key") != "password";
    publish.key_file = settings.read_path_setting(publish_key_file_setting.section,
                                                  publish_key_file_setting.key, "");
    publish.keyring = read(settings, publish_keyring_setting, "0") == "1";
    publish.resend_all = read(settings, publish_resend_setting, "0") == "1";
    return publish;
}

void write_publish_settings(settings_file& settings, const publish_settings& publish) {
    write(settings, publish_protocol_setting, protocol_names[static_cast<int>(publish.protocol)]);
    write(settings, publish_host_setting, publish.host);
    // Written even when it is the protocol's default, so the next read finds a port set and no
    // longer derives it. Whoever changes the protocol has to change the port too.
    settings.write_number_setting(publish_port_setting.section, publish_port_setting.key,
                                  publish.port);
    write(settings, publish_user_setting, publish.user);
    write(settings, publish_folder_setting, publish.folder);
    write(settings, publish_login_setting, publish.use_key ? "key" : "password");
    settings.write_path_setting(publish_key_file_setting.section, publish_key_file_setting.key,
                                publish.key_file);
    write(settings, publish_keyring_setting, publish.keyring ? "1" : "0");
    write(settings, publish_resend_setting, publish.resend_all ? "1" : "0");
}

std::string publish_settings_warning(const publish_settings& publish) {
    // "~" is not empty and passes, though remote_folder_form turns it into "".
    if (publish.host.empty() || publish.user.empty() || publish.folder.empty())
        return "Bitte geben Sie auf der Seite \"Optionen\" unter \"Veröffentlichen\" den "
               "Server, den Benutzernamen und den Ordner auf dem Server an.";
    if (publish.port < 1 || publish.port > 65535)
        return "Der Port muss eine Zahl von 1 bis 65535 sein.";
    // use_key is true by default and may still be so with FTP, so this has to return before the
    // key file is asked for.
    if (publish.protocol != publish_protocol::sftp)
        return {}; // FTP logs in with a password only
#ifdef _WIN32
    // Elsewhere no key file means the keys of a running SSH agent.
    if (publish.use_key && publish.key_file.empty())
        return "Bitte wählen Sie auf der Seite \"Optionen\" die Schlüsseldatei für die "
               "Anmeldung am Server.";
#endif
    return {};
}

// The port is part of the name and the protocol is not: changing only the port leads to another
// entry.
std::string keyring_entry_of(const publish_settings& publish) {
    return publish.user + "@" + publish.host + ":" + std::to_string(publish.port);
}

std::string passphrase_keyring_entry_of(const publish_settings& publish) {
    return "key:" + publish.key_file;
}

std::string remote_folder_form(std::string folder) {
    // The size test spares a lone "/", the root of the server.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    // Tested after the slashes are gone, so "~/" has become "~" and ends as "", and "~/htdocs/"
    // ends as "htdocs". A name such as "~shop" matches neither test and stays.
    if (folder == "~")
        folder.clear();
    else if (folder.rfind("~/", 0) == 0)
        folder.erase(0, 2);
    return folder;
}

} // namespace korvana
