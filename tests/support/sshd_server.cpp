#include "sshd_server.h"

#include "file_helpers.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <pwd.h>
#include <sched.h>
#include <sstream>
#include <stdexcept>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace korvana::test {

#ifndef _WIN32
int bound_locally(int& port) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (s < 0 || ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("no free port on 127.0.0.1");
    port = ntohs(address.sin_port);
    return s;
}
#endif

namespace {

constexpr const char* sshd_program = "/usr/sbin/sshd";

void run(const std::string& command) {
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("failed: " + command);
}

int free_port() {
    int port = 0;
    ::close(bound_locally(port));
    return port;
}

bool accepts_connections(int port) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(s);
    return connected;
}

// Every process below `pid`, children first in the list after their parent.
std::vector<pid_t> descendants_of(pid_t pid) {
    std::vector<pid_t> all;
    std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) +
                           "/children");
    pid_t child = 0;
    while (children >> child) {
        all.push_back(child);
        for (pid_t below : descendants_of(child))
            all.push_back(below);
    }
    return all;
}

void make_key(const std::string& path, const std::string& options, bool passphrase) {
    run("ssh-keygen -q " + options + " -N '" + (passphrase ? test_passphrase : "") +
        "' -C korvana-test -f '" + path + "'");
}

// The user keys, the stranger's key and a first set of host keys, made once
// for all servers of a test program (RSA keys take a while to make).
const temp_folder& made_keys() {
    static const temp_folder folder;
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
    port_ = free_port();
    write_config(false);
    start();
}

// The system's shadow file with the user's password set, for the server's
// mount namespace only.
void sshd_server::prepare_password_login() {
    const std::string hash_file = folder_.file("hash");
    run(std::string("openssl passwd -6 -salt korvanatest '") + test_password + "' > '" + hash_file +
        "'");
    std::string hash = read_bytes(hash_file);
    while (!hash.empty() && (hash.back() == '\n' || hash.back() == '\r'))
        hash.pop_back();
    std::istringstream lines(read_bytes("/etc/shadow"));
    std::string shadow;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(user_ + ":", 0) == 0) {
            const std::size_t after = line.find(':', user_.size() + 1);
            line = user_ + ":" + hash + (after == std::string::npos ? "" : line.substr(after));
        }
        shadow += line + "\n";
    }
    write_bytes(folder_.file("shadow"), shadow);
    ::chmod(folder_.file("shadow").c_str(), 0600);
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
    const std::string key = read_bytes(folder_.file("host_key_" + type + ".pub"));
    return key.substr(0, key.find(' '));
}

std::string sshd_server::host_key_fingerprint(const std::string& type) const {
    const std::string out = folder_.file("fingerprint");
    run("ssh-keygen -l -E sha256 -f '" + folder_.file("host_key_" + type + ".pub") + "' > '" + out +
        "'");
    const std::string line = read_bytes(out);
    const std::size_t from = line.find("SHA256:");
    return line.substr(from, line.find(' ', from) - from);
}

std::string sshd_server::known_hosts_line(const std::string& type) const {
    return "[127.0.0.1]:" + std::to_string(port_) + " " +
           read_bytes(folder_.file("host_key_" + type + ".pub"));
}

void sshd_server::write_config(bool read_only) {
    const std::string& f = folder_.path();
    std::string host_keys;
    for (const char* type : host_key_types)
        host_keys += "HostKey " + f + "host_key_" + type + "\n";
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
    const std::string config = folder_.file("sshd_config");
    const std::string log = folder_.file("sshd.log");
    pid_ = ::fork();
    if (pid_ == 0) {
        const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        ::dup2(out, 1);
        ::dup2(out, 2);
        if (as_root_ && (::unshare(CLONE_NEWNS) != 0 ||
                         ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                         ::mount(folder_.file("shadow").c_str(), "/etc/shadow", nullptr, MS_BIND,
                                 nullptr) != 0 ||
                         ::mount("tmpfs", folder_.file("full").c_str(), "tmpfs", 0,
                                 "size=64k,mode=0777") != 0)) {
            std::perror("mount namespace of the test sshd");
            ::_exit(126);
        }
        ::execl(sshd_program, sshd_program, "-D", "-e", "-f", config.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!accepts_connections(port_)) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            throw std::runtime_error("sshd did not start: " + read_bytes(log));
        }
        if (std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("sshd does not listen: " + read_bytes(log));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void sshd_server::stop() {
    if (pid_ <= 0)
        return;
    cut_sessions();
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

void sshd_server::cut_sessions() {
    for (pid_t session : descendants_of(pid_))
        ::kill(session, SIGKILL);
}

void sshd_server::restart_with_new_host_key() {
    stop();
    make_host_keys();
    start();
}

void sshd_server::make_host_keys() {
    for (const char* type : host_key_types) {
        const std::string key = folder_.file(std::string("host_key_") + type);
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
    for (const auto& entry : std::filesystem::directory_iterator(remote_folder()))
        std::filesystem::remove_all(entry.path());
    write_config(false);
    start();
}

void sshd_server::restart_read_only() {
    stop();
    ::chmod(remote_folder().c_str(), 0555);
    write_config(true);
    start();
}

} // namespace korvana::test
