/*
 * Runs a real sshd out of a temporary folder that holds its configuration, host keys, log and
 * remote folder. The constructor copies in the keys that all servers of the program share, picks a
 * port, writes the configuration naming it and starts the daemon. Later changes of state follow
 * one pattern: stop, alter the files, start again on the same port. Only cut_sessions leaves the
 * listening daemon running.
 */
#include "sshd_server.h"

#include "file_helpers.h"
#include "local_server.h"

#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <vector>

namespace korvana::test {

namespace {

// An absolute path, because sshd refuses to start without one: it executes itself again for
// connections.
constexpr const char* sshd_program = "/usr/sbin/sshd";

// The single quotes keep the shell away from the space and the "&" in test_passphrase; `path` must
// not contain a single quote itself. An empty -N makes a key without a passphrase.
void make_key(const std::string& path, const std::string& options, bool passphrase) {
    run_command("ssh-keygen -q " + options + " -N '" + (passphrase ? test_passphrase : "") +
                "' -C korvana-test -f '" + path + "'");
}

// The user keys, the stranger's key and a first set of host keys, made once
// for all servers of a test program (RSA keys take a while to make).
const temp_folder& made_keys() {
    static const temp_folder folder;
    // Initialising a static runs the lambda once, even with several threads calling. The folder
    // lasts until the program ends, so key paths handed out outlive the server.
    static const bool made = [] {
        for (const user_key_kind& kind : user_key_kinds)
            make_key(folder.file(std::string("user_") + kind.name), kind.keygen, kind.passphrase);
        make_key(folder.file("stranger_key"), "-t ed25519", false);
        for (const char* type : host_key_types)
            make_key(folder.file(std::string("host_key_") + type),
                     std::string("-t ") + type + (std::string(type) == "rsa" ? " -b 2048" : ""),
                     false);
        return true;
    }();
    (void)made;
    return folder;
}

constexpr const char* test_password = "Passwort-fuer-Tests";

} // namespace

sshd_server::sshd_server() {
    user_ = ::getpwuid(::geteuid())->pw_name;
    // Run as root, sshd needs its privilege-separation folder.
    as_root_ = ::geteuid() == 0;
    if (as_root_)
        ::mkdir("/run/sshd", 0755);
    const temp_folder& keys = made_keys();
    std::string authorized;
    for (const user_key_kind& kind : user_key_kinds)
        authorized += read_bytes(keys.file(std::string("user_") + kind.name + ".pub"));
    // Two copies of each host key file: the one sshd uses, which make_host_keys may replace, and a
    // "first_" one from which reset() restores it.
    for (const char* type : host_key_types)
        for (const std::string end : {"", ".pub"}) {
            const std::string name = std::string("host_key_") + type + end;
            std::filesystem::copy_file(keys.file(name), folder_.file(name));
            std::filesystem::copy_file(keys.file(name), folder_.file("first_" + name));
        }
    write_bytes(folder_.file("authorized_keys"), authorized);
    std::filesystem::create_directory(remote_folder());
    std::filesystem::create_directory(folder_.file("full"));
    if (as_root_)
        prepare_password_login();
    port_ = free_local_port();
    write_config(false);
    start();
}

// The system's shadow file with the user's password set, for the server's
// mount namespace only.
void sshd_server::prepare_password_login() {
    write_shadow_with_password(folder_.file("shadow"), user_, test_password);
}

std::string sshd_server::password() const {
    return as_root_ ? test_password : "";
}

std::string sshd_server::full_folder() const {
    return as_root_ ? folder_.file("full") : "";
}

sshd_server::~sshd_server() {
    stop();
    ::chmod(remote_folder().c_str(), 0755);
}

std::optional<std::string> sshd_server::unavailable() {
    return std::nullopt;
}

std::string sshd_server::remote_folder() const {
    return folder_.path() + "remote";
}
std::string sshd_server::remote_folder_here() const {
    return remote_folder();
}
std::string sshd_server::user_key(const std::string& kind) const {
    return made_keys().file("user_" + kind);
}
std::string sshd_server::stranger_key() const {
    return made_keys().file("stranger_key");
}

std::string sshd_server::host_key_type(const std::string& type) const {
    // The file reads "ssh-ed25519 AAAA... korvana-test"; the text before the first space is the
    // type.
    const std::string key = read_bytes(folder_.file("host_key_" + type + ".pub"));
    return key.substr(0, key.find(' '));
}

std::string sshd_server::host_key_fingerprint(const std::string& type) const {
    const std::string out = folder_.file("fingerprint");
    run_command("ssh-keygen -l -E sha256 -f '" + folder_.file("host_key_" + type + ".pub") +
                "' > '" + out + "'");
    // ssh-keygen prints a line like "256 SHA256:abc korvana-test (ED25519)"; the part from
    // "SHA256:" to the next space is returned, here "SHA256:abc".
    const std::string line = read_bytes(out);
    const std::size_t from = line.find("SHA256:");
    return line.substr(from, line.find(' ', from) - from);
}

std::string sshd_server::known_hosts_line(const std::string& type) const {
    // known_hosts puts the host in brackets when a port is given; the line break comes from the
    // key file.
    return "[127.0.0.1]:" + std::to_string(port_) + " " +
           read_bytes(folder_.file("host_key_" + type + ".pub"));
}

void sshd_server::write_config(bool read_only) {
    const std::string& f = folder_.path();
    std::string host_keys;
    for (const char* type : host_key_types)
        host_keys += "HostKey " + f + "host_key_" + type + "\n";
    // StrictModes would reject authorized_keys below a temporary folder that others may write to.
    // With UsePAM off, sshd checks passwords against the shadow file itself, so the one mounted by
    // start() counts. MaxStartups is raised so that many logins at once are not dropped.
    write_bytes(f + "sshd_config", "Port " + std::to_string(port_) +
                                       "\n"
                                       "ListenAddress 127.0.0.1\n" +
                                       host_keys +
                                       "PidFile none\n"
                                       "AuthorizedKeysFile " +
                                       f +
                                       "authorized_keys\n"
                                       "StrictModes no\n"
                                       "UsePAM no\n"
                                       "PasswordAuthentication yes\n"
                                       "KbdInteractiveAuthentication no\n"
                                       "PermitRootLogin yes\n"
                                       "MaxStartups 100\n"
                                       "Subsystem sftp internal-sftp -d " +
                                       remote_folder() + (read_only ? " -R" : "") + "\n");
}

void sshd_server::start() {
    const server_namespace mounts{{{folder_.file("shadow"), "/etc/shadow"}},
                                  {folder_.file("full")}};
    // -D keeps sshd in the foreground, so pid_ stays the daemon's own process, and -e sends its
    // messages to standard error. The mounts are passed only as root.
    pid_ = start_server({sshd_program, "-D", "-e", "-f", folder_.file("sshd_config")},
                        folder_.file("sshd.log"), port_, as_root_ ? &mounts : nullptr);
}

void sshd_server::stop() {
    stop_server(pid_);
}

void sshd_server::cut_sessions() {
    cut_sessions_of(pid_);
}

// sshd loads its host keys at the start, hence the restart. The configuration is not rewritten, so
// a read-only server stays read-only.
void sshd_server::restart_with_new_host_key() {
    stop();
    make_host_keys();
    start();
}

void sshd_server::make_host_keys() {
    for (const char* type : host_key_types) {
        const std::string key = folder_.file(std::string("host_key_") + type);
        // ssh-keygen asks before it overwrites a key file, so the old pair has to go first.
        std::filesystem::remove(key);
        std::filesystem::remove(key + ".pub");
        make_key(key, std::string("-t ") + type + (std::string(type) == "rsa" ? " -b 2048" : ""),
                 false);
    }
}

void sshd_server::reset() {
    stop();
    for (const char* type : host_key_types)
        for (const std::string end : {"", ".pub"}) {
            const std::string name = std::string("host_key_") + type + end;
            std::filesystem::copy_file(folder_.file("first_" + name), folder_.file(name),
                                       std::filesystem::copy_options::overwrite_existing);
        }
    ::chmod(remote_folder().c_str(), 0755);
    // The folder must be writable again by now: after restart_read_only its mode is 0555, under
    // which an ordinary user cannot remove its entries.
    for (const auto& entry : std::filesystem::directory_iterator(remote_folder()))
        std::filesystem::remove_all(entry.path());
    write_config(false);
    start();
}

// Needs both measures: mode 0555 does not stop root, but sftp's -R, set by write_config(true),
// does.
void sshd_server::restart_read_only() {
    stop();
    ::chmod(remote_folder().c_str(), 0555);
    write_config(true);
    start();
}

} // namespace korvana::test
