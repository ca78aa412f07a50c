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
#include <stdexcept>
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

} // namespace

sshd_server::sshd_server(ssh_keys keys) : keys_(keys) {
    user_ = ::getpwuid(::geteuid())->pw_name;
    // Run as root, sshd needs its privilege-separation folder.
    if (::geteuid() == 0)
        ::mkdir("/run/sshd", 0755);
    make_key(folder_.file("host_key"));
    make_key(folder_.file("user_key"));
    make_key(folder_.file("stranger_key"));
    for (const char* file : {"host_key", "host_key.pub"})
        std::filesystem::copy_file(folder_.file(file), folder_.file(std::string("first_") + file));
    write_bytes(folder_.file("authorized_keys"), read_bytes(folder_.file("user_key.pub")));
    std::filesystem::create_directory(remote_folder());
    port_ = free_port();
    write_config(false);
    start();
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
std::string sshd_server::user_key() const {
    return folder_.file("user_key");
}
std::string sshd_server::stranger_key() const {
    return folder_.file("stranger_key");
}

void sshd_server::make_key(const std::string& path) const {
    const std::string type = keys_ == ssh_keys::rsa_pem ? "-t rsa -b 2048 -m PEM" : "-t ed25519";
    run("ssh-keygen -q " + type + " -N '' -C korvana-test -f '" + path + "'");
}

std::string sshd_server::host_key_type() const {
    const std::string key = read_bytes(folder_.file("host_key.pub"));
    return key.substr(0, key.find(' '));
}

std::string sshd_server::host_key_fingerprint() const {
    const std::string out = folder_.file("fingerprint");
    run("ssh-keygen -l -E sha256 -f '" + folder_.file("host_key.pub") + "' > '" + out + "'");
    const std::string line = read_bytes(out);
    const std::size_t from = line.find("SHA256:");
    return line.substr(from, line.find(' ', from) - from);
}

std::string sshd_server::known_hosts_line() const {
    return "[127.0.0.1]:" + std::to_string(port_) + " " + read_bytes(folder_.file("host_key.pub"));
}

void sshd_server::write_config(bool read_only) {
    const std::string& f = folder_.path();
    write_bytes(f + "sshd_config", "Port " + std::to_string(port_) +
                                       "\n"
                                       "ListenAddress 127.0.0.1\n"
                                       "HostKey " +
                                       f +
                                       "host_key\n"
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
                                       "Subsystem sftp internal-sftp" +
                                       (read_only ? " -R" : "") + "\n");
}

void sshd_server::start() {
    const std::string config = folder_.file("sshd_config");
    const std::string log = folder_.file("sshd.log");
    pid_ = ::fork();
    if (pid_ == 0) {
        const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        ::dup2(out, 1);
        ::dup2(out, 2);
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
    std::filesystem::remove(folder_.file("host_key"));
    std::filesystem::remove(folder_.file("host_key.pub"));
    make_key(folder_.file("host_key"));
    start();
}

void sshd_server::reset() {
    stop();
    for (const char* file : {"host_key", "host_key.pub"})
        std::filesystem::copy_file(folder_.file(std::string("first_") + file), folder_.file(file),
                                   std::filesystem::copy_options::overwrite_existing);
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
